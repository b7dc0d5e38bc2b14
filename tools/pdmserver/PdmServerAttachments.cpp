#include "PdmServerAttachments.h"

#include <cstring>

namespace pdmserver {

std::string BytesSha256(const std::string& iBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(iBytes.data(), iBytes.size(), digest, &length, EVP_sha256(), nullptr);
  return PdmHex(digest, length);
}

namespace {

size_t Padded(size_t iLength) { return (iLength + 3) & ~static_cast<size_t>(3); }

// The text of a DIME options field of iLength bytes as they arrived: two bytes of option type,
// two of text length (big endian), then the text. A field too short for what its length bytes
// say is refused with the reason.
bool DimeOptionText(const unsigned char* iField, size_t iLength, std::string* oText, std::string* oWhy) {
  if (iLength < 4) {
    *oWhy = "its DIME options field holds " + std::to_string(iLength) +
            " bytes, fewer than the four of its type and length";
    return false;
  }
  const size_t textLength = (static_cast<size_t>(iField[2]) << 8) | iField[3];
  if (textLength > iLength - 4) {
    *oWhy = "its DIME options field says " + std::to_string(textLength) + " bytes of text where " +
            std::to_string(iLength - 4) + " arrived";
    return false;
  }
  oText->assign(reinterpret_cast<const char*>(iField) + 4, textLength);
  return true;
}

}  // namespace

// The options field of the DIME record whose data begins at the read position of the
// context, exactly as it arrived. The runtime keeps only a copy of the field, without its
// length; the record's header and fields lie just before the data in the receive buffer, and
// the header found there must agree with the id and type the runtime read. False when they
// cannot be found there (the request is then refused rather than trusted).
bool ReceivedDimeOptions(const struct soap* ipSoap, const char* iId, const char* iType, std::string* oText,
                         std::string* oWhy) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(ipSoap->buf);
  const size_t end = std::min(ipSoap->bufidx, sizeof ipSoap->buf);
  const size_t idLength = iId ? std::strlen(iId) : 0;
  const size_t typeLength = iType ? std::strlen(iType) : 0;
  const size_t tail = Padded(idLength) + Padded(typeLength);
  for (size_t padded = 4; padded <= Padded(0xFFFF) && 12 + padded + tail <= end; padded += 4) {
    const size_t h = end - tail - padded - 12;
    const size_t optionsLength = (static_cast<size_t>(b[h + 2]) << 8) | b[h + 3];
    const size_t headerIdLength = (static_cast<size_t>(b[h + 4]) << 8) | b[h + 5];
    const size_t headerTypeLength = (static_cast<size_t>(b[h + 6]) << 8) | b[h + 7];
    if ((b[h] & 0xF8) != 0x08 || optionsLength == 0 || Padded(optionsLength) != padded ||
        headerIdLength != idLength || headerTypeLength != typeLength)
      continue;
    const unsigned char* pId = b + h + 12 + padded;
    if ((idLength && std::memcmp(pId, iId, idLength) != 0) ||
        (typeLength && std::memcmp(pId + Padded(idLength), iType, typeLength) != 0))
      continue;
    return DimeOptionText(b + h + 12, optionsLength, oText, oWhy);
  }
  *oWhy = "its DIME options field cannot be checked against the bytes that arrived";
  return false;
}


}  // namespace pdmserver
