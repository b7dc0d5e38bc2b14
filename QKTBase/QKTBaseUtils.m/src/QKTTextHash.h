// The text hash of the keyed tables, inline for the lookups of QKTHashTableUtil (the exported
// form is operator%= of QKTHashTableAttribute.h).
#ifndef QKTTextHash_h
#define QKTTextHash_h

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CATUnicodeString.h"

namespace qkt_text_hash {

constexpr uint32_t kPow[9] = {1u,
                              65599u,
                              65599u * 65599u,
                              65599u * 65599u * 65599u,
                              65599u * 65599u * 65599u * 65599u,
                              65599u * 65599u * 65599u * 65599u * 65599u,
                              65599u * 65599u * 65599u * 65599u * 65599u * 65599u,
                              65599u * 65599u * 65599u * 65599u * 65599u * 65599u * 65599u,
                              65599u * 65599u * 65599u * 65599u * 65599u * 65599u * 65599u * 65599u};

// Non-zero when one of the word's bytes is zero.
inline uint64_t HasZeroByte(uint64_t w) { return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull; }

// Byte j of the word (the byte at address + j: little-endian) as a signed 8-bit value.
inline uint32_t Byte(uint64_t w, int j) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(w >> (8 * j)))));
}

// c0 * 65599^7 + c1 * 65599^6 + ... + c7 over the word's eight bytes in address order.
inline uint32_t BlockSum(uint64_t w) {
  return Byte(w, 0) * kPow[7] + Byte(w, 1) * kPow[6] + Byte(w, 2) * kPow[5] + Byte(w, 3) * kPow[4] +
         Byte(w, 4) * kPow[3] + Byte(w, 5) * kPow[2] + Byte(w, 6) * kPow[1] + Byte(w, 7);
}

}  // namespace qkt_text_hash

// The text hash over the narrow form up to its first zero byte: h = h * 65599 + c per byte c
// (signed), modulo 2^32. Eight bytes at a time, as h * 65599^8 + (c0 * 65599^7 + ... + c7),
// which is the same value with an eighth of the dependent multiplications. The last n < 8
// bytes are read as the word that ends with the text, its first 8 - n bytes (already summed)
// masked to zero: leading zero bytes add nothing, so that word's block sum is the sum of the
// n bytes, and h * 65599^n + that sum finishes the hash without a loop. Texts shorter than a
// word, and texts with a zero byte inside, go byte by byte. Summed in a local: a store through
// the caller's reference per byte would be kept by the compiler, since the bytes are read
// through a char pointer that may alias it.
inline unsigned int QKTTextHash(const CATUnicodeString& iText) {
  using namespace qkt_text_hash;
  const std::string& text = iText.StdString();
  const char* p = text.c_str();
  const size_t size = text.size();
  uint32_t h = 0;
  if (size >= 8) {
    const char* const end = p + size;
    uint64_t w;
    for (; end - p >= 8; p += 8) {
      std::memcpy(&w, p, 8);
      if (HasZeroByte(w)) break;
      h = h * kPow[8] + BlockSum(w);
    }
    const size_t n = static_cast<size_t>(end - p);
    if (n < 8) {
      std::memcpy(&w, end - 8, 8);
      const int dropped = static_cast<int>(8 - n);  // bytes already summed, 1 to 8
      const uint64_t keep = dropped == 8 ? 0 : (~0ull << (8 * dropped));
      if (!HasZeroByte(w | ~keep)) return h * kPow[n] + BlockSum(w & keep);
    }
    // A zero byte inside the text: the bytes before it, one by one.
  }
  for (; *p; ++p) h = h * kPow[1] + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return h;
}

#endif
