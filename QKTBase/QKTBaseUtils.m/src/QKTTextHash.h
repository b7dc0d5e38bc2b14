// The text hash of the keyed tables, inline for the lookups of QKTHashTableUtil (the exported
// form is operator%= of QKTHashTableAttribute.h).
#ifndef QKTTextHash_h
#define QKTTextHash_h

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CATUnicodeString.h"

// The text hash over the narrow form up to its first zero byte: h = h * 65599 + c per byte c
// (signed), modulo 2^32. Eight bytes at a time, as h * 65599^8 + (c0 * 65599^7 + ... + c7),
// which is the same value with an eighth of the dependent multiplications; a block that holds
// a zero byte (the end of the text, or a zero inside it) is left to the byte loop, which stops
// there. Summed in a local: a store through the caller's reference per byte would be kept by
// the compiler, since the bytes are read through a char pointer that may alias it.
inline unsigned int QKTTextHash(const CATUnicodeString& iText) {
  static constexpr uint32_t k[9] = {1u,
                                    65599u,
                                    65599u * 65599u,
                                    65599u * 65599u * 65599u,
                                    65599u * 65599u * 65599u * 65599u,
                                    65599u * 65599u * 65599u * 65599u * 65599u,
                                    65599u * 65599u * 65599u * 65599u * 65599u * 65599u,
                                    65599u * 65599u * 65599u * 65599u * 65599u * 65599u * 65599u,
                                    65599u * 65599u * 65599u * 65599u * 65599u * 65599u * 65599u * 65599u};
  auto byte = [](char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); };
  const std::string& text = iText.StdString();
  const char* p = text.c_str();
  const char* const end = p + text.size();
  uint32_t h = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t block;
    std::memcpy(&block, p, 8);
    if ((block - 0x0101010101010101ull) & ~block & 0x8080808080808080ull) break;  // holds a zero byte
    h = h * k[8] + (byte(p[0]) * k[7] + byte(p[1]) * k[6] + byte(p[2]) * k[5] + byte(p[3]) * k[4] +
                    byte(p[4]) * k[3] + byte(p[5]) * k[2] + byte(p[6]) * k[1] + byte(p[7]));
  }
  // The rest up to the zero byte (fewer than eight bytes: the loop above stops at the block
  // holding the zero, or the terminating zero lies in the last block), in one step the same
  // way.
  size_t n = 0;
  while (p[n]) ++n;
  if (n > 8) {  // not reached; kept so that the powers below are never indexed out of range
    for (; *p; ++p) h = h * k[1] + byte(*p);
    return h;
  }
  uint32_t rest = 0;
  for (size_t i = 0; i < n; ++i) rest += byte(p[i]) * k[n - 1 - i];
  return h * k[n] + rest;
}

#endif
