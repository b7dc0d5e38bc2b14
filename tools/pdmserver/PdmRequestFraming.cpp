#include "PdmRequestFraming.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "PdmDataset.h"

namespace pdmserver {

namespace {

// The longest chunk line (size and extensions) and the most bytes of trailer lines taken.
constexpr size_t kMaxChunkLineBytes = 4096;
constexpr size_t kMaxTrailerBytes = 64 * 1024;
// No body is longer than this: its length cannot be counted past it.
constexpr unsigned long long kMaxBodyBytes = 1ULL << 62;

std::string Lower(std::string iText) {
  for (char& c : iText)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return iText;
}

std::string Trimmed(const std::string& iText) {
  const size_t begin = iText.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  const size_t end = iText.find_last_not_of(" \t");
  return iText.substr(begin, end - begin + 1);
}

// A length of decimal digits only; false for anything else or a length past kMaxBodyBytes.
bool ReadLength(const std::string& iText, unsigned long long* oLength) {
  if (iText.empty() || iText.size() > 19) return false;
  unsigned long long value = 0;
  for (char c : iText) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long long>(c - '0');
  }
  if (value > kMaxBodyBytes) return false;
  *oLength = value;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void PdmRequestFraming::Reset() { *this = PdmRequestFraming(); }

void PdmRequestFraming::Refuse(std::string iWhy) {
  m_stage = Stage::Refused;
  m_why = std::move(iWhy);
}

size_t PdmRequestFraming::Take(const char* iBytes, size_t iLength, PdmBodySpans* oBody) {
  if (oBody) oBody->clear();
  size_t taken = 0;
  if (m_stage == Stage::Head) taken = TakeHead(iBytes, iLength);
  if (m_stage != Stage::Body || taken == iLength) return taken;
  const char* rest = iBytes + taken;
  const size_t restLength = iLength - taken;
  if (m_chunked) return taken + TakeChunked(rest, restLength, taken, oBody);
  const size_t body = static_cast<size_t>(std::min<unsigned long long>(restLength, m_bodyLength - m_bodyBytes));
  if (oBody && body > 0) oBody->emplace_back(taken, body);
  m_bodyBytes += body;
  if (m_bodyBytes == m_bodyLength) m_stage = Stage::Whole;
  return taken + body;
}

size_t PdmRequestFraming::TakeHead(const char* iBytes, size_t iLength) {
  size_t i = 0;
  // Line ends before a request line are no part of it (a client may send one after a body).
  if (!m_started) {
    while (i < iLength && (iBytes[i] == '\r' || iBytes[i] == '\n')) ++i;
    if (i == iLength) return i;
    m_started = true;
  }
  // The head ends with an empty line: "\n\n" once the carriage returns are left out.
  for (; i < iLength; ++i) {
    const char c = iBytes[i];
    if (m_head.size() >= kMaxHeadBytes) {
      Refuse("the request's head is longer than " + std::to_string(kMaxHeadBytes) + " bytes");
      return i;
    }
    m_head += c;
    if (c != '\n') continue;
    const size_t n = m_head.size();
    const bool emptyLine = (n >= 2 && m_head[n - 2] == '\n') || (n >= 3 && m_head[n - 2] == '\r' && m_head[n - 3] == '\n');
    if (!emptyLine) continue;
    ReadHead();
    return i + 1;
  }
  return i;
}

void PdmRequestFraming::ReadHead() {
  bool hasLength = false, hasEncoding = false;
  unsigned long long length = 0;
  std::string encoding;
  size_t at = m_head.find('\n');  // past the request line
  while (at != std::string::npos && at + 1 < m_head.size()) {
    const size_t end = m_head.find('\n', at + 1);
    std::string line = m_head.substr(at + 1, (end == std::string::npos ? m_head.size() : end) - at - 1);
    at = end;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (line.empty() || colon == std::string::npos) continue;
    const std::string name = Lower(Trimmed(line.substr(0, colon)));
    const std::string value = Trimmed(line.substr(colon + 1));
    if (name == "content-length") {
      unsigned long long given = 0;
      if (!ReadLength(value, &given) || (hasLength && given != length)) {
        Refuse("its Content-Length \"" + value + "\" is no length of a body, or not the only one");
        return;
      }
      hasLength = true;
      length = given;
    } else if (name == "transfer-encoding") {
      hasEncoding = true;
      encoding += (encoding.empty() ? "" : ",") + Lower(value);
    } else if (name == "expect") {
      m_expectsContinue = Lower(value) == "100-continue";
    } else if (name == "content-type") {
      const std::string type = Lower(value);
      m_dime = type.rfind("application/dime", 0) == 0;
      m_attachments = m_dime || type.rfind("multipart/", 0) == 0;
    }
  }
  m_head.clear();
  m_head.shrink_to_fit();
  if (hasEncoding) {
    // The last coding must be the chunked one, which says where the body ends.
    const size_t comma = encoding.rfind(',');
    if (Trimmed(comma == std::string::npos ? encoding : encoding.substr(comma + 1)) != "chunked") {
      Refuse("its transfer encoding \"" + encoding + "\" is not served");
      return;
    }
    m_chunked = true;
    m_stage = Stage::Body;
    return;
  }
  // Without a length or chunks, a request has no body.
  m_bodyLength = hasLength ? length : 0;
  m_stage = m_bodyLength > 0 ? Stage::Body : Stage::Whole;
}

size_t PdmRequestFraming::TakeChunked(const char* iBytes, size_t iLength, size_t iOffset, PdmBodySpans* oBody) {
  size_t i = 0;
  while (i < iLength && m_stage == Stage::Body) {
    const char c = iBytes[i];
    switch (m_chunk) {
      case Chunk::Data: {
        const size_t data = static_cast<size_t>(std::min<unsigned long long>(iLength - i, m_chunkLeft));
        if (oBody && data > 0) oBody->emplace_back(iOffset + i, data);
        m_chunkLeft -= data;
        i += data;
        if (m_chunkLeft == 0) m_chunk = Chunk::DataEnd;
        continue;
      }
      case Chunk::DataEnd:
        // The line end after a chunk's data: "\r\n" or "\n".
        if (c == '\n') {
          m_chunk = Chunk::Size;
          m_sizeDigits = false;
          m_lineBytes = 0;
        } else if (c != '\r') {
          Refuse("a chunk of its body is longer than its size says");
        }
        break;
      case Chunk::Size:
      case Chunk::Extension:
        if (++m_lineBytes > kMaxChunkLineBytes) {
          Refuse("a chunk line of its body is longer than " + std::to_string(kMaxChunkLineBytes) + " bytes");
          break;
        }
        if (c == '\n') {
          if (!m_sizeDigits) {
            Refuse("a chunk line of its body gives no size");
          } else if (m_chunkLeft == 0) {
            m_chunk = Chunk::Trailer;
            m_lineBytes = 0;
          } else {
            m_chunk = Chunk::Data;
          }
        } else if (m_chunk == Chunk::Size && HexDigit(c) >= 0) {
          if (m_chunkLeft > (kMaxBodyBytes >> 4)) {
            Refuse("a chunk of its body is larger than can be counted");
            break;
          }
          m_chunkLeft = (m_chunkLeft << 4) | static_cast<unsigned long long>(HexDigit(c));
          m_sizeDigits = true;
        } else if (c != '\r') {
          m_chunk = Chunk::Extension;  // ";name=value" after the size, or blanks
        }
        break;
      case Chunk::Trailer:
        if (++m_trailerBytes > kMaxTrailerBytes) {
          Refuse("the trailer of its body is longer than " + std::to_string(kMaxTrailerBytes) + " bytes");
          break;
        }
        if (c == '\n') {
          if (m_lineBytes == 0) m_stage = Stage::Whole;
          m_lineBytes = 0;
        } else if (c != '\r') {
          ++m_lineBytes;
        }
        break;
    }
    ++i;
  }
  m_bodyBytes += i;
  return i;
}

void PdmDimeScanner::Scan(const char* iBytes, size_t iLength, size_t iOffset, PdmBodySpans& oData) {
  size_t i = 0;
  while (i < iLength && m_part != Part::Done) {
    switch (m_part) {
      case Part::Header: {
        const size_t n = std::min(iLength - i, sizeof m_header - m_headerBytes);
        std::memcpy(m_header + m_headerBytes, iBytes + i, n);
        m_headerBytes += n;
        i += n;
        if (m_headerBytes < sizeof m_header) break;
        m_headerBytes = 0;
        if ((m_header[0] >> 3) != 1) {  // no DIME record of version 1
          m_part = Part::Done;
          break;
        }
        const auto two = [this](int at) { return static_cast<unsigned long long>((m_header[at] << 8) | m_header[at + 1]); };
        const auto padded = [](unsigned long long n) { return (n + 3) & ~3ULL; };
        const unsigned long long data = (static_cast<unsigned long long>(m_header[8]) << 24) | (m_header[9] << 16) |
                                        (m_header[10] << 8) | m_header[11];
        // The options, the id and the type, each padded to four bytes, then the data, padded.
        m_left = padded(two(2)) + padded(two(4)) + padded(two(6));
        m_dataLength = data;
        m_padding = padded(data) - data;
        m_part = Part::Fields;
        break;
      }
      case Part::Fields: {
        const size_t n = static_cast<size_t>(std::min<unsigned long long>(iLength - i, m_left));
        i += n;
        m_left -= n;
        if (m_left == 0) {
          m_left = m_dataLength;
          m_part = Part::Data;
        }
        break;
      }
      case Part::Data: {
        const size_t n = static_cast<size_t>(std::min<unsigned long long>(iLength - i, m_left));
        if (n > 0 && m_message == 1) oData.emplace_back(iOffset + i, n);
        i += n;
        m_left -= n;
        if (m_left == 0) {
          m_left = m_padding;
          m_part = Part::Padding;
        }
        break;
      }
      case Part::Padding: {
        const size_t n = static_cast<size_t>(std::min<unsigned long long>(iLength - i, m_left));
        i += n;
        m_left -= n;
        break;
      }
      case Part::Done:
        break;
    }
    if (m_part == Part::Padding && m_left == 0) {
      // The record is through: a record without the chunk flag ends its message (the last record
      // of all ends the scan).
      const bool chunked = (m_header[0] & 0x01) != 0;
      const bool last = (m_header[0] & 0x02) != 0;
      if (!chunked) ++m_message;
      m_part = last || m_message > 1 ? Part::Done : Part::Header;
    }
  }
}

size_t PdmRequestBudget::TakeMemory(const std::string& iOwner, size_t iWanted) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Held& held = m_held[iOwner];
  const unsigned long long left = std::min(maxMemory > m_memory ? maxMemory - m_memory : 0,
                                           MemoryShare() > held.memory ? MemoryShare() - held.memory : 0);
  const size_t take = static_cast<size_t>(std::min<unsigned long long>(iWanted, left));
  m_memory += take;
  held.memory += take;
  if (held.memory == 0 && held.files == 0) m_held.erase(iOwner);
  return take;
}

bool PdmRequestBudget::TakeFile(const std::string& iOwner, std::string* oWhy) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Held& held = m_held[iOwner];
  if (m_files >= maxFiles) {
    *oWhy = std::to_string(maxFiles) + " requests are being received into files already";
  } else if (held.files >= FileShare()) {
    *oWhy = std::to_string(held.files) + " requests of " + (iOwner.empty() ? "its client" : iOwner) +
            " are being received into files already, one user's share of the " + std::to_string(maxFiles);
  } else {
    ++m_files;
    ++held.files;
    return true;
  }
  if (held.memory == 0 && held.files == 0) m_held.erase(iOwner);
  return false;
}

void PdmRequestBudget::Give(const std::string& iOwner, unsigned long long iMemory, int iFiles) {
  if (iMemory == 0 && iFiles == 0) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_memory -= iMemory;
  m_files -= iFiles;
  auto held = m_held.find(iOwner);
  if (held == m_held.end()) return;
  held->second.memory -= iMemory;
  held->second.files -= iFiles;
  if (held->second.memory == 0 && held->second.files == 0) m_held.erase(held);
}

void PdmRequestBudget::Move(const std::string& iFrom, const std::string& iTo, unsigned long long iMemory, int iFiles) {
  if (iFrom == iTo || (iMemory == 0 && iFiles == 0)) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto from = m_held.find(iFrom);
  if (from != m_held.end()) {
    from->second.memory -= iMemory;
    from->second.files -= iFiles;
    if (from->second.memory == 0 && from->second.files == 0) m_held.erase(from);
  }
  Held& to = m_held[iTo];
  to.memory += iMemory;
  to.files += iFiles;
}

PdmRequestBytes::~PdmRequestBytes() { Clear(); }

void PdmRequestBytes::OwnedBy(const std::string& iOwner) {
  if (m_budget) m_budget->Move(m_owner, iOwner, m_budgeted, (m_file >= 0 ? 1 : 0) + (m_attachmentFile >= 0 ? 1 : 0));
  m_owner = iOwner;
}

bool PdmRequestBytes::Append(const char* iBytes, size_t iLength, std::string* oWhy, const PdmBodySpans* iBody) {
  if (!iBody) return Store(iBytes, iLength, oWhy);
  PdmBodySpans data;
  for (const auto& [offset, length] : *iBody) m_dime.Scan(iBytes + offset, length, offset, data);
  // The digest is taken while the data pass by, unless they go to no file of their own: the
  // sink of an upload written as it arrived reads nothing more of it.
  if (!data.empty() && m_attachmentSeen == 0 && !m_digest && !(m_attachmentFolderSet && m_attachmentFolder.empty())) {
    m_digest = EVP_MD_CTX_new();
    if (m_digest && EVP_DigestInit_ex(m_digest, EVP_sha256(), nullptr) != 1) {
      EVP_MD_CTX_free(m_digest);
      m_digest = nullptr;
    }
  }
  if (m_digest)
    for (const auto& [offset, length] : data) EVP_DigestUpdate(m_digest, iBytes + offset, length);
  size_t at = 0;
  for (const auto& [offset, length] : data) {
    if (!Store(iBytes + at, offset - at, oWhy) || !Divert(iBytes + offset, length, oWhy)) return false;
    at = offset + length;
  }
  return Store(iBytes + at, iLength - at, oWhy);
}

bool PdmRequestBytes::AttachmentDigest(unsigned long long iSize, std::string* oSha256) {
  if (!m_digest || iSize != m_attachmentSeen) return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = EVP_DigestFinal_ex(m_digest, digest, &length) == 1;
  EVP_MD_CTX_free(m_digest);
  m_digest = nullptr;
  if (!ok) return false;
  *oSha256 = PdmHex(digest, length);
  return true;
}

// Data of the first attachment: to its file once there may be one, else with the other bytes.
bool PdmRequestBytes::Divert(const char* iBytes, size_t iLength, std::string* oWhy) {
  if (m_attachmentFile < 0 && !m_attachmentRefused && !m_attachmentFolder.empty()) {
    std::string why;
    if (m_budget && !m_budget->TakeFile(m_owner, &why)) {
      m_attachmentRefused = true;
    } else {
      m_attachmentFile = ::open(m_attachmentFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (m_attachmentFile < 0) {
        // Without a file that can be named later, the data stay with the other bytes.
        m_attachmentRefused = true;
        if (m_budget) m_budget->Give(m_owner, 0, 1);
      }
      m_attachmentFrom = m_attachmentSeen;
    }
  }
  m_attachmentSeen += iLength;
  const bool joins = !m_pieces.empty() && m_pieces.back().at + m_pieces.back().length == m_size;
  if (m_attachmentFile >= 0 && m_attachmentUntil == kNoEnd && !joins && m_pieces.size() >= kMostPieces)
    m_attachmentUntil = m_attachmentSeen - iLength;  // a body of many small chunks: the rest as the other bytes
  if (m_attachmentFile < 0 || m_attachmentUntil != kNoEnd) return Store(iBytes, iLength, oWhy);
  // At the attachment's own offset: those outside m_attachmentFrom ... m_attachmentUntil are the
  // sink's to write.
  const unsigned long long offset = m_attachmentSeen - iLength;
  if (joins)
    m_pieces.back().length += iLength;
  else
    m_pieces.push_back(Piece{m_size, iLength, offset});
  for (size_t written = 0; written < iLength;) {
    const ssize_t n = ::pwrite(m_attachmentFile, iBytes + written, iLength - written, static_cast<off_t>(offset + written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *oWhy = std::string("its attachment cannot be kept: ") + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // The disk starts on each whole mebibyte while the rest arrives: the sync that ends the upload
  // has little left to wait for.
  const unsigned long long end = (offset + iLength) & ~static_cast<unsigned long long>(kInMemoryBytes - 1);
  if (end > m_attachmentSynced) {
    (void)::sync_file_range(m_attachmentFile, static_cast<off_t>(m_attachmentSynced), static_cast<off_t>(end - m_attachmentSynced),
                            SYNC_FILE_RANGE_WRITE);  // a hint: the sink's sync is what counts
    m_attachmentSynced = end;
  }
  m_size += iLength;
  return true;
}

// Room in memory for iInMemory bytes in all; false when the mapping cannot be made (the bytes then
// go to the file).
bool PdmRequestBytes::Grow(size_t iInMemory) {
  if (iInMemory <= kOwnBytes || m_mapped) return true;
  // Mapped for the request alone: its pages come as they are written and go back to the system
  // when it is unmapped, whatever else the process allocated meanwhile.
  void* mapped = ::mmap(nullptr, kInMemoryBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return false;
  m_mapped = static_cast<char*>(mapped);
  std::memcpy(m_mapped, m_memory.data(), m_inMemory);
  std::string().swap(m_memory);
  return true;
}

bool PdmRequestBytes::Store(const char* iBytes, size_t iLength, std::string* oWhy) {
  if (iLength == 0) return true;
  if (m_file < 0) {
    // The bytes go to memory while they may: the request's own part, then what the budget has
    // room for, up to kInMemoryBytes; once one byte went to the file, all further ones do.
    const size_t fits = std::min(iLength, kInMemoryBytes - m_inMemory);
    const size_t own = std::min(fits, m_inMemory < kOwnBytes ? kOwnBytes - m_inMemory : 0);
    size_t more = fits - own;
    if (more > 0 && m_budget) more = m_budget->TakeMemory(m_owner, more);
    size_t inMemory = own + more;
    if (!Grow(m_inMemory + inMemory)) {
      if (m_budget) m_budget->Give(m_owner, more, 0);
      more = 0;
      inMemory = own;
    }
    if (inMemory > 0) {
      if (m_mapped) std::memcpy(m_mapped + m_inMemory, iBytes, inMemory);
      else m_memory.append(iBytes, inMemory);
      m_inMemory += inMemory;
      m_budgeted += more;
      m_size += inMemory;
      m_stored += inMemory;
      iBytes += inMemory;
      iLength -= inMemory;
    }
    if (iLength == 0) return true;
  }
  if (m_file < 0) {
    if (m_budget && !m_budget->TakeFile(m_owner, oWhy)) return false;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = !m_folder.empty() ? m_folder : (tmp && *tmp ? tmp : "/tmp");
    // A file without a name, or one whose name goes at once: nothing stays on the disk.
    m_file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_file < 0) {
      std::string name = folder + "/pdmserver-request-XXXXXX";
      m_file = ::mkostemp(&name[0], O_CLOEXEC);
      if (m_file >= 0) (void)::unlink(name.c_str());
    }
    if (m_file < 0) {
      *oWhy = "no file for its bytes can be made in \"" + folder + "\": " + std::strerror(errno);
      if (m_budget) m_budget->Give(m_owner, 0, 1);
      return false;
    }
  }
  while (iLength > 0) {
    const ssize_t n = ::pwrite(m_file, iBytes, iLength, static_cast<off_t>(m_stored - m_inMemory));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *oWhy = std::string("its bytes cannot be kept: ") + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    m_size += static_cast<unsigned long long>(n);
    m_stored += static_cast<unsigned long long>(n);
    iBytes += n;
    iLength -= static_cast<size_t>(n);
  }
  return true;
}

size_t PdmRequestBytes::Read(char* oBuffer, size_t iLength) {
  if (m_nextPiece < m_pieces.size() && m_readAt >= m_pieces[m_nextPiece].at) {
    // Data of the attachment, from its file.
    const Piece& piece = m_pieces[m_nextPiece];
    const unsigned long long into = m_readAt - piece.at;
    const size_t wanted = static_cast<size_t>(std::min<unsigned long long>(iLength, piece.length - into));
    ssize_t n;
    do {
      n = ::pread(m_attachmentFile, oBuffer, wanted, static_cast<off_t>(piece.offset + into));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    m_readAt += static_cast<unsigned long long>(n);
    if (m_readAt == piece.at + piece.length) ++m_nextPiece;
    return static_cast<size_t>(n);
  }
  if (m_nextPiece < m_pieces.size())
    iLength = static_cast<size_t>(std::min<unsigned long long>(iLength, m_pieces[m_nextPiece].at - m_readAt));
  const size_t n = ReadStored(oBuffer, iLength);
  m_readAt += n;
  return n;
}

size_t PdmRequestBytes::ReadStored(char* oBuffer, size_t iLength) {
  if (m_readStored < m_inMemory) {
    const size_t n = std::min(iLength, m_inMemory - static_cast<size_t>(m_readStored));
    std::memcpy(oBuffer, Memory() + m_readStored, n);
    m_readStored += n;
    return n;
  }
  if (m_file < 0 || m_readStored >= m_stored) return 0;
  const size_t wanted = static_cast<size_t>(std::min<unsigned long long>(iLength, m_stored - m_readStored));
  ssize_t n;
  do {
    n = ::pread(m_file, oBuffer, wanted, static_cast<off_t>(m_readStored - m_inMemory));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return 0;
  m_readStored += static_cast<unsigned long long>(n);
  if (m_giveBack) {
    // In whole pieces of a mebibyte: the file keeps its length, the room read goes back.
    const unsigned long long read = (m_readStored - m_inMemory) & ~static_cast<unsigned long long>(kInMemoryBytes - 1);
    if (read > m_givenBack &&
        ::fallocate(m_file, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_givenBack),
                    static_cast<off_t>(read - m_givenBack)) == 0)
      m_givenBack = read;  // a file system that cannot give room back keeps the file whole until Clear
  }
  return static_cast<size_t>(n);
}

void PdmRequestBytes::Clear() {
  std::string().swap(m_memory);
  if (m_mapped) (void)::munmap(m_mapped, kInMemoryBytes);
  m_mapped = nullptr;
  if (m_budget) m_budget->Give(m_owner, m_budgeted, (m_file >= 0 ? 1 : 0) + (m_attachmentFile >= 0 ? 1 : 0));
  m_owner = m_firstOwner;
  m_budgeted = 0;
  m_inMemory = 0;
  if (m_file >= 0) ::close(m_file);
  m_file = -1;
  // An attachment's file that its sink did not name goes with its descriptor.
  if (m_attachmentFile >= 0) ::close(m_attachmentFile);
  m_attachmentFile = -1;
  m_dime = PdmDimeScanner();
  EVP_MD_CTX_free(m_digest);
  m_digest = nullptr;
  m_attachmentFolderSet = false;
  m_attachmentFolder.clear();
  m_attachmentRefused = false;
  m_attachmentSeen = 0;
  m_attachmentFrom = 0;
  m_attachmentUntil = kNoEnd;
  m_attachmentSynced = 0;
  std::vector<Piece>().swap(m_pieces);
  m_nextPiece = 0;
  m_size = 0;
  m_stored = 0;
  m_readStored = 0;
  m_readAt = 0;
  m_giveBack = false;
  m_givenBack = 0;
}

}  // namespace pdmserver
