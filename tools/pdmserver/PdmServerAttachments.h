// The DIME attachments of the loopback PDM service: those of an answer, read from the script or
// streamed from a file, and those of a request (an upload), streamed to a file as they arrive.
#ifndef PdmServerAttachments_h
#define PdmServerAttachments_h

#include <openssl/evp.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "PdmRequestFraming.h"
#include "PdmServer.h"
#include "soapH.h"

namespace pdmserver {

// Attachment files are read and written through buffers of this size.
constexpr size_t kFileBuffer = 1 << 20;

// Where the runtime reads a DIME attachment of an answer from: a byte string of the script,
// or a file streamed from disk piece by piece.
class AttachmentSource {
 public:
  explicit AttachmentSource(const PdmAttachment& iAttachment) : m_attachment(iAttachment) {}
  ~AttachmentSource() { Close(); }
  AttachmentSource(const AttachmentSource&) = delete;
  AttachmentSource& operator=(const AttachmentSource&) = delete;

  bool Size(size_t& oSize) const {
    if (m_attachment.file.empty()) {
      oSize = m_attachment.bytes.size();
      return true;
    }
    struct stat st;
    if (::stat(m_attachment.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    oSize = static_cast<size_t>(st.st_size);
    return true;
  }
  bool Open() {
    m_offset = 0;
    m_sent = 0;
    if (m_attachment.file.empty()) return true;
    m_file = std::fopen(m_attachment.file.c_str(), "rb");
    // The runtime asks for a few kilobytes at a time: the file is read in large blocks. The
    // stream is given its buffer (without one, the C library keeps its small default size).
    if (m_file) {
      if (!m_buffer) m_buffer.reset(new (std::nothrow) char[kFileBuffer]);
      if (m_buffer) (void)std::setvbuf(m_file, m_buffer.get(), _IOFBF, kFileBuffer);  // the default buffer serves too
    }
    return m_file != nullptr;
  }
  size_t Read(struct soap* iSoap, char* oBuffer, size_t iLength) {
    if (m_attachment.cutAfter >= 0) {
      const size_t left = static_cast<size_t>(m_attachment.cutAfter) > m_sent
                              ? static_cast<size_t>(m_attachment.cutAfter) - m_sent : 0;
      if (left == 0) {
        // The server "dies": the connection goes down in the middle of the attachment.
        ::shutdown(iSoap->socket, SHUT_RDWR);
        return 0;
      }
      iLength = std::min(iLength, left);
    }
    size_t n = 0;
    if (m_file) {
      n = std::fread(oBuffer, 1, iLength, m_file);
    } else {
      n = std::min(iLength, m_attachment.bytes.size() - m_offset);
      m_attachment.bytes.copy(oBuffer, n, m_offset);
      m_offset += n;
    }
    m_sent += n;
    return n;
  }
  void Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
  }

 private:
  PdmAttachment m_attachment;
  std::unique_ptr<char[]> m_buffer;  // the stream's buffer; outlives the stream (Close)
  std::FILE* m_file = nullptr;
  size_t m_offset = 0;
  size_t m_sent = 0;
};

// Where the runtime writes a DIME attachment of a request (an upload): counted, digested,
// written to a file of the upload folder when there is one, and kept in memory only while
// it is small. A sink that removes its file leaves nothing behind when the request ends
// (whatever was to be kept has been moved away).
class UploadSink {
 public:
  UploadSink(const std::string& iFile, bool iRemoveFile)
      : m_file(iFile), m_removeFile(iRemoveFile), m_digest(EVP_MD_CTX_new()) {
    if (m_digest) EVP_DigestInit_ex(m_digest, EVP_sha256(), nullptr);
  }
  ~UploadSink() {
    if (m_out) std::fclose(m_out);
    if (m_removeFile && !m_file.empty()) (void)::unlink(m_file.c_str());  // gone already when it was taken
    EVP_MD_CTX_free(m_digest);
  }
  UploadSink(const UploadSink&) = delete;
  UploadSink& operator=(const UploadSink&) = delete;

  // The loop wrote the attachment's bytes from iFrom up to iUntil into iFd, a file without a name,
  // as they arrived, and took their digest (iRequest): the sink writes only the others there, and
  // gives the file its name once the attachment is whole. The upload is written once.
  void WrittenAlready(int iFd, unsigned long long iFrom, unsigned long long iUntil, PdmRequestBytes* iRequest) {
    m_written = iFd;
    m_from = iFrom;
    m_until = iUntil;
    m_request = iRequest;
  }

  bool Open() {
    if (!m_digest) return false;
    if (m_file.empty() || m_written >= 0) return true;
    m_out = std::fopen(m_file.c_str(), "wb");
    // The runtime hands a few kilobytes at a time: the file is written in large blocks, from a
    // buffer of the stream's own (without one, the C library keeps its small default size).
    if (m_out) {
      if (!m_buffer) m_buffer.reset(new (std::nothrow) char[kFileBuffer]);
      if (m_buffer) (void)std::setvbuf(m_out, m_buffer.get(), _IOFBF, kFileBuffer);  // the default buffer serves too
    }
    return m_out != nullptr;
  }
  bool Write(const char* iBytes, size_t iLength) {
    const size_t at = m_size;
    m_size += iLength;
    if (m_written < 0) EVP_DigestUpdate(m_digest, iBytes, iLength);
    // With a file the bytes are there; without one a small upload is kept for the tests.
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) m_kept.append(iBytes, iLength);
    else if (!m_kept.empty()) std::string().swap(m_kept);
    if (m_written >= 0) {
      for (size_t done = 0; done < iLength;) {
        const unsigned long long here = at + done;
        size_t n = iLength - done;
        if (here >= m_from && here < m_until) {  // written already
          done += static_cast<size_t>(std::min<unsigned long long>(n, m_until - here));
          continue;
        }
        if (here < m_from) n = static_cast<size_t>(std::min<unsigned long long>(n, m_from - here));
        const ssize_t w = ::pwrite(m_written, iBytes + done, n, static_cast<off_t>(here));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
      }
      return true;
    }
    return !m_out || std::fwrite(iBytes, 1, iLength, m_out) == iLength;
  }
  void Close() {
    if (m_written >= 0) {
      // Kept as a vault keeps a file: on the disk before it has its name, and that before the
      // answer goes out. A file that cannot be synced or named is missing, and the upload is
      // not taken.
      std::string named;
      if (::fsync(m_written) != 0) {
        m_lost = std::string("the file could not be written to the disk (") + std::strerror(errno) + ")";
        m_file.clear();
      }
      // Named beside its target first, then renamed over it: a file of that name is replaced
      // only by a whole one.
      const std::string self = "/proc/self/fd/" + std::to_string(m_written);
      for (int i = 0; !m_file.empty() && named.empty() && i < 100; ++i) {
        const std::string name = m_file + ".arriving-" + std::to_string(i);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) named = name;
        else if (errno != EEXIST) break;
      }
      if (!m_file.empty() && (named.empty() || ::rename(named.c_str(), m_file.c_str()) != 0)) {
        if (!named.empty()) (void)::unlink(named.c_str());
        m_lost = "the file could not be named";
        m_file.clear();
      }
      // The digest the request took as the bytes arrived; else that of the file's bytes.
      if (!m_request || !m_request->AttachmentDigest(m_size, &m_sha256)) {
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFileBuffer]);
        for (off_t at = 0; buffer;) {
          const ssize_t n = ::pread(m_written, buffer.get(), kFileBuffer, at);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          EVP_DigestUpdate(m_digest, buffer.get(), static_cast<size_t>(n));
          at += n;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_digest, digest, &length);
        m_sha256 = PdmHex(digest, length);
      }
      m_written = -1;
      return;
    }
    if (m_out) {
      // Kept as a vault keeps a file: on the disk before the answer goes out. One that could
      // not be written or synced is not kept at all.
      int error = 0;
      if (std::fflush(m_out) != 0 || ::fsync(::fileno(m_out)) != 0) error = errno ? errno : EIO;
      if (std::fclose(m_out) != 0 && !error) error = errno ? errno : EIO;
      if (error) {
        m_lost = std::string("the file could not be written to the disk (") + std::strerror(error) + ")";
        (void)::unlink(m_file.c_str());
        m_file.clear();
      }
    }
    m_out = nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_digest, digest, &length);
    m_sha256 = PdmHex(digest, length);
  }
  // The text of the attachment's DIME options, checked when the attachment began.
  std::optional<std::string> options;

  void Fill(PdmReceivedRequest::Data& oData) const {
    oData.options = options;
    oData.size = m_size;
    oData.sha256 = m_sha256;
    oData.file = m_file;
    oData.lost = m_lost;
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) oData.bytes = m_kept;
  }

 private:
  std::string m_file;
  bool m_removeFile;
  EVP_MD_CTX* m_digest;
  std::unique_ptr<char[]> m_buffer;  // the stream's buffer; outlives the stream
  std::FILE* m_out = nullptr;
  int m_written = -1;  // the file the loop wrote, not the sink's own
  unsigned long long m_from = 0, m_until = 0;
  PdmRequestBytes* m_request = nullptr;
  size_t m_size = 0;
  std::string m_kept;
  std::string m_sha256;
  std::string m_lost;  // why the file written is not kept
};

std::string BytesSha256(const std::string& iBytes);

// The options field of the DIME record whose data begins at the read position of the context,
// exactly as it arrived (PdmServerAttachments.cpp).
bool ReceivedDimeOptions(const struct soap* ipSoap, const char* iId, const char* iType, std::string* oText,
                         std::string* oWhy);

}  // namespace pdmserver

#endif
