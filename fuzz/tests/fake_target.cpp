// A fuzz target that fails as the fuzz stage must notice: FAKE_CRASH reads past its heap
// copy of every input, FAKE_HANG never returns from one; neither is a clean target.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(FAKE_CRASH)
  uint8_t* copy = new uint8_t[size + 1];
  if (size) std::memcpy(copy, data, size);
  volatile uint8_t past = copy[size + 1];
  delete[] copy;
  return past;
#elif defined(FAKE_HANG)
  (void)data;
  volatile size_t turns = size;
  for (;;) turns = turns + 1;
#else
  (void)data;
  (void)size;
  return 0;
#endif
}
