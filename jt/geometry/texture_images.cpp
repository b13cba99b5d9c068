/*
 * Makes a plain 24-bit RGB copy of a PNG texture, decoding and encoding through libpng's
 * simplified API. The source has to pass name and file tests, a header read and a size limit
 * before its pixels are decoded. The copy is written under a temporary name and renamed once
 * complete, and only then does the caller get its path.
 */
#include "jt/geometry/texture_images.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/file_utils.h"
#include "framework/run_log.h"

namespace {

bool ends_with_png(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".png";
}

// The largest image taken: 2^28 bytes of pixels.
constexpr size_t kMaxPixelBytes = size_t{1} << 28;

int copies_made = 0;

}  // namespace

int convert_rmq24_image(const char* path, std::string& copy) {
  copy.clear();
  struct stat st;
  if (!path || !ends_with_png(path) || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 1;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    progress_error("ERROR: texture image %s cannot be read (%s)\n", path, image.message);
    return -1;
  }
  image.format = PNG_FORMAT_RGB;
  const size_t bytes = PNG_IMAGE_SIZE(image);
  // Only the header has been read here, so an oversized image is refused before its pixels are
  // allocated. At three bytes a pixel, a 9459 x 9459 image fits and a 9460 x 9460 one does not.
  if (bytes == 0 || bytes > kMaxPixelBytes) {
    progress_error("ERROR: texture image %s is too large (%u x %u)\n", path, image.width, image.height);
    png_image_free(&image);
    return -1;
  }
  // The vector starts zeroed, and with a null background libpng composites alpha onto the buffer's
  // contents, which gives black.
  std::vector<png_byte> pixels(bytes);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    progress_error("ERROR: texture image %s cannot be read (%s)\n", path, image.message);
    png_image_free(&image);
    return -1;
  }

  std::string base = path;
  const size_t slash = base.find_last_of("/\\");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  // The process id and the running number keep copies of equally named images from different
  // folders apart.
  const std::string target = get_temp_dir_path() + "rmq24_" + std::to_string(static_cast<long long>(getpid())) +
                             "_" + std::to_string(++copies_made) + "_" + base;
  const std::string temporary = target + ".partial";
  png_image out;
  std::memset(&out, 0, sizeof out);
  out.version = PNG_IMAGE_VERSION;
  out.width = image.width;
  out.height = image.height;
  out.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&out, temporary.c_str(), 0, pixels.data(), 0, nullptr) ||
      std::rename(temporary.c_str(), target.c_str()) != 0) {
    progress_error("ERROR: texture image copy %s cannot be written\n", target.c_str());
    std::remove(temporary.c_str());
    return -1;
  }
  copy = target;
  return 0;
}
