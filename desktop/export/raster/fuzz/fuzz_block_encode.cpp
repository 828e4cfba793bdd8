// Encodes arbitrary bytes with every compression type at a limit taken from
// the input: the output never exceeds the limit and decodes to the input.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "../tests/decoders.h"
#include "export/blockcompress.h"

// The first three bytes choose the limit and row width, and the rest is the payload. Any broken
// expectation aborts, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Bytes 01 00 0A give 256 * 3 = 768 and a row of 2. The limit can be zero; the row is 1 to 32.
  const std::uint32_t limit = (data[0] << 8 | data[1]) * (data[2] % 8 + 1);
  const std::uint32_t row = data[2] / 8 + 1;
  data += 3;
  size -= 3;
  const raster_test::Bytes in(data, data + size);
  const auto n = static_cast<std::uint32_t>(size);
  for (int type : {1, 2, 3, 6, 7, 8}) {
    std::uint32_t length = 0;
    std::unique_ptr<std::uint8_t[]> out;
    std::uint32_t effective = limit;
    std::uint32_t rows = 0;
    switch (type) {
      case 1: out.reset(raster::EncodeByteRuns(data, n, &length, limit)); break;
      // With a zero limit, types 2 and 3 are held to twice the input size.
      case 2: out.reset(raster::EncodeWordRuns(data, n, &length, limit)); effective = limit ? limit : 2 * n; break;
      case 3: out.reset(raster::EncodeLongRuns(data, n, &length, limit)); effective = limit ? limit : 2 * n; break;
      case 6: out.reset(raster::EncodePackedRuns(data, n, &length, limit)); break;
      case 7: out.reset(raster::EncodeZlib(data, n, &length, limit)); break;
      case 8:
        // Only whole rows are encoded: 10 bytes in rows of 4 make 2 rows, so 8 bytes are compared
        // below.
        rows = n / row;
        out.reset(raster::EncodeScanLines(data, row, rows, &length, limit));
        break;
    }
    if (!out) {
      // An encoder may decline by returning null, but must then report length zero.
      if (length != 0) std::abort();
      continue;
    }
    if (length > effective) std::abort();
    const raster_test::Bytes enc(out.get(), out.get() + length);
    raster_test::Bytes back;
    const std::size_t raw = type == 8 ? std::size_t{rows} * row : size;
    if (!raster_test::Decode(type, enc, raw, row, back)) std::abort();
    if (back != raster_test::Bytes(data, data + raw)) std::abort();
  }
  // Taken from the payload, 0 to 8, so it also reaches types the loop leaves out.
  int outType = data && size ? data[0] % 9 : 0;
  std::uint32_t length = 0;
  std::unique_ptr<std::uint8_t[]> any(raster::CompressBlock(size ? data : nullptr, outType, n, &length, limit, &outType));
  // Unlike the single encoders, CompressBlock must return a block even for empty input.
  if (!any) std::abort();
  return 0;
}
