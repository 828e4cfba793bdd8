// A route image as a route database stores it: the test encoder's native
// image with every number turned big-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bytes.h"
#include "testing/routeimage.h"

namespace route_test {

// Relies on the encoder's fixed layout: a 76-byte head, then items of 60 bytes, vias of 40 and
// shape points of 8.
inline std::vector<std::uint8_t> BigEndianOf(const testing_route::ImageSpec& spec) {
  std::vector<std::uint8_t> image = testing_route::EncodeRouteImage(spec);
  auto swap = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &image[at], 4);
    platform::PutBE32(&image[at], v);
  };
  swap(0);
  swap(40);
  // The eight-byte value is written high half first, so it is big-endian as a whole and not just
  // in each half.
  std::uint64_t bits;
  std::memcpy(&bits, &image[44], 8);
  platform::PutBE32(&image[44], static_cast<std::uint32_t>(bits >> 32));
  platform::PutBE32(&image[48], static_cast<std::uint32_t>(bits));
  for (std::size_t at = 52; at < 76; at += 4) swap(at);
  // Runs on through the three loops, so their order matters: with 2 items and 1 via, vias start at
  // 196 and shape points at 236.
  std::size_t at = 76;
  for (std::size_t i = 0; i < spec.items.size(); ++i, at += 60)
    for (std::size_t f = 36; f < 60; f += 4) swap(at + f);
  for (std::size_t i = 0; i < spec.vias.size(); ++i, at += 40) swap(at + 32), swap(at + 36);
  for (std::size_t i = 0; i < spec.shape.size(); ++i, at += 8) swap(at), swap(at + 4);
  return image;
}

}  // namespace route_test
