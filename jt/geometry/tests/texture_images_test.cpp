// Texture images: a palette PNG becomes a 24-bit RGB copy in the temporary folder with the
// same pixels; the file named is never changed; other names are left alone.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "jt/geometry/texture_images.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// A 3 x 2 image of four palette colours.
const png_byte kPalette[4][3] = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {10, 20, 30}};
const png_byte kIndices[6] = {0, 1, 2, 3, 2, 1};

void write_palette_png(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 2;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 4;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, kIndices, 0, kPalette)) << image.message;
}

// The image as 8-bit RGB, and whether the file itself is a 24-bit RGB image.
std::vector<png_byte> read_rgb(const std::string& path, bool* plain_rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  if (plain_rgb) *plain_rgb = image.format == PNG_FORMAT_RGB;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  return pixels;
}

TEST(Rmq24Image, PaletteImageConvertsIntoACopy) {
  testsupport::scratch_dir tmp;
  setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
  const std::string input = tmp.file("texture.PNG");
  write_palette_png(input);
  const std::string before = testsupport::read_file(input);
  bool plain = true;
  read_rgb(input, &plain);
  ASSERT_FALSE(plain);  // the input is a palette image

  std::string copy;
  ASSERT_EQ(convert_rmq24_image(input.c_str(), copy), 0);
  EXPECT_EQ(copy.rfind(tmp.path + "/rmq24_", 0), 0u) << copy;
  EXPECT_EQ(testsupport::read_file(input), before);  // input unchanged
  const std::vector<png_byte> got = read_rgb(copy, &plain);
  EXPECT_TRUE(plain);
  ASSERT_EQ(got.size(), 18u);
  for (int p = 0; p < 6; ++p)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(got[p * 3 + c], kPalette[kIndices[p]][c]) << p << " " << c;
  EXPECT_FALSE(testsupport::file_exists(copy + ".partial"));
  unsetenv("QVC_TEMP_DIR");
}

TEST(Rmq24Image, OtherFilesAreLeftAloneAndBadImagesFail) {
  testsupport::scratch_dir tmp;
  setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
  std::string copy = "x";
  testsupport::write_file(tmp.file("photo.jpg"), "not a png");
  EXPECT_EQ(convert_rmq24_image(tmp.file("photo.jpg").c_str(), copy), 1);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(convert_rmq24_image(tmp.file("missing.png").c_str(), copy), 1);
  EXPECT_EQ(convert_rmq24_image(nullptr, copy), 1);
  testsupport::write_file(tmp.file("broken.png"), "\x89PNG\r\n\x1a\n short");
  testsupport::run_log_capture log;
  progress_log.errors = 1;
  EXPECT_EQ(convert_rmq24_image(tmp.file("broken.png").c_str(), copy), -1);
  EXPECT_TRUE(copy.empty());
  EXPECT_TRUE(log.has("cannot be read")) << log.str();
  unsetenv("QVC_TEMP_DIR");
}

}  // namespace

namespace {

// The fuzz seeds (palette, RGBA and grey images) convert, each to plain RGB.
TEST(Rmq24Image, SeedImagesConvert) {
  testsupport::scratch_dir tmp;
  setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
  for (const char* name : {"palette.png", "rgba.png", "grey.png"}) {
    std::string copy;
    const std::string path = std::string(CAD_TESTDATA_DIR) + "/fuzz/rmq24_image/" + name;
    ASSERT_EQ(convert_rmq24_image(path.c_str(), copy), 0) << name;
    bool plain = false;
    read_rgb(copy, &plain);
    EXPECT_TRUE(plain) << name;
  }
  unsetenv("QVC_TEMP_DIR");
}

}  // namespace
