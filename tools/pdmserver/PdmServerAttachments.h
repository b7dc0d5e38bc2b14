// The DIME attachments of the loopback PDM service: those of an answer, read from the script or
// streamed from a file, and those of a request (an upload), streamed to a file as they arrive.
#ifndef PdmServerAttachments_h
#define PdmServerAttachments_h

#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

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

  bool Open() {
    if (!m_digest) return false;
    if (m_file.empty()) return true;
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
    m_size += iLength;
    EVP_DigestUpdate(m_digest, iBytes, iLength);
    // With a file the bytes are there; without one a small upload is kept for the tests.
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) m_kept.append(iBytes, iLength);
    else if (!m_kept.empty()) std::string().swap(m_kept);
    return !m_out || std::fwrite(iBytes, 1, iLength, m_out) == iLength;
  }
  void Close() {
    if (m_out) {
      // Kept as a vault keeps a file: on the disk before the answer goes out.
      if (std::fflush(m_out) == 0) (void)::fsync(::fileno(m_out));  // a failed sync loses no byte received
      std::fclose(m_out);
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
    if (m_file.empty() && m_size <= PdmReceivedRequest::kKeptUploadBytes) oData.bytes = m_kept;
  }

 private:
  std::string m_file;
  bool m_removeFile;
  EVP_MD_CTX* m_digest;
  std::unique_ptr<char[]> m_buffer;  // the stream's buffer; outlives the stream
  std::FILE* m_out = nullptr;
  size_t m_size = 0;
  std::string m_kept;
  std::string m_sha256;
};

std::string BytesSha256(const std::string& iBytes);

// The options field of the DIME record whose data begins at the read position of the context,
// exactly as it arrived (PdmServerAttachments.cpp).
bool ReceivedDimeOptions(const struct soap* ipSoap, const char* iId, const char* iType, std::string* oText,
                         std::string* oWhy);

}  // namespace pdmserver

#endif
