// How the loopback PDM service takes in a request before anything parses it: where the request
// ends while its bytes arrive (PdmRequestFraming: the HTTP head up to its empty line, then a body
// of the length the head gives, or of chunks up to the last one), and where its bytes are kept
// until it is whole (PdmRequestBytes: in memory, and past a size in a file of their own that
// leaves nothing on the disk). The SOAP runtime parses the whole request from there later.
#ifndef PdmRequestFraming_h
#define PdmRequestFraming_h

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <openssl/evp.h>

namespace pdmserver {

// Where the content of a body lies among bytes taken: (offset, length) pairs, the chunk lines of a
// chunked body left out.
using PdmBodySpans = std::vector<std::pair<size_t, size_t>>;

class PdmRequestFraming {
 public:
  enum class Stage {
    Head,     // before the empty line that ends the head
    Body,     // the head has arrived, the body has not ended
    Whole,    // the request has ended
    Refused,  // its end cannot be found (Why says why)
  };
  // The longest head taken.
  static constexpr size_t kMaxHeadBytes = 64 * 1024;

  // Follows the next bytes of the connection and returns how many of them belong to this
  // request; the others begin the next one. Takes nothing once the request is whole or refused.
  // With oBody, where the body's content lies among the bytes taken.
  size_t Take(const char* iBytes, size_t iLength, PdmBodySpans* oBody = nullptr);
  // For the next request of the connection.
  void Reset();

  Stage GetStage() const { return m_stage; }
  const std::string& Why() const { return m_why; }
  // A byte of the request has arrived (blank lines before its head are not part of it).
  bool Started() const { return m_started; }
  // The head asks to be told to go on ("Expect: 100-continue") before it sends its body.
  bool ExpectsContinue() const { return m_expectsContinue; }
  // The body is a DIME or MIME message: files may follow the SOAP message.
  bool HasAttachments() const { return m_attachments; }
  // The body is a DIME message.
  bool IsDime() const { return m_dime; }
  // The bytes of the body taken so far (chunk lines included).
  unsigned long long BodyBytes() const { return m_bodyBytes; }

 private:
  enum class Chunk { Size, Extension, Data, DataEnd, Trailer };
  size_t TakeHead(const char* iBytes, size_t iLength);
  size_t TakeChunked(const char* iBytes, size_t iLength, size_t iOffset, PdmBodySpans* oBody);
  void ReadHead();
  void Refuse(std::string iWhy);

  Stage m_stage = Stage::Head;
  std::string m_why;
  bool m_started = false;
  std::string m_head;
  bool m_expectsContinue = false;
  bool m_attachments = false;
  bool m_dime = false;
  bool m_chunked = false;
  unsigned long long m_bodyLength = 0;  // with a length ahead
  unsigned long long m_bodyBytes = 0;
  Chunk m_chunk = Chunk::Size;
  unsigned long long m_chunkLeft = 0;
  bool m_sizeDigits = false;
  size_t m_lineBytes = 0;     // of the chunk line or trailer line in hand
  size_t m_trailerBytes = 0;  // of all trailer lines
};

// Follows the records of a DIME message as its content arrives, and finds the data of its first
// attachment: the records after those of the SOAP message, up to the last chunk of that
// attachment. A message that is no DIME message is followed no further.
class PdmDimeScanner {
 public:
  // Adds to oData the spans of iBytes (iLength bytes at iOffset of the bytes taken) that are the
  // first attachment's data, in order.
  void Scan(const char* iBytes, size_t iLength, size_t iOffset, PdmBodySpans& oData);

 private:
  enum class Part { Header, Fields, Data, Padding, Done };
  Part m_part = Part::Header;
  unsigned char m_header[12] = {};
  size_t m_headerBytes = 0;
  unsigned long long m_left = 0;     // of the part in hand
  unsigned long long m_dataLength = 0;  // of the record in hand
  unsigned long long m_padding = 0;     // after its data
  int m_message = 0;                 // of the record in hand: 0 the SOAP message, 1 the first attachment
};

// What the requests in progress of one service hold all together: memory for their bytes (a
// request's first kOwnBytes always, more only while the total stays within maxMemory), and files
// for the bytes past that (at most maxFiles at once). Each is shared out: the requests of one user
// (of one address, for requests without a session) hold at most a quarter of the memory and of the
// files (a file at least), so that no user, however many requests it sends, takes the room of the
// others. Shared by the loop, which fills requests, and the workers, which empty them.
struct PdmRequestBudget {
  unsigned long long maxMemory = 64ULL << 20;
  int maxFiles = 16;
  static constexpr int kShares = 4;

  unsigned long long MemoryShare() const { return maxMemory / kShares; }
  int FileShare() const { return std::max(1, maxFiles / kShares); }
  // Takes up to iWanted bytes of memory for iOwner; what it took.
  size_t TakeMemory(const std::string& iOwner, size_t iWanted);
  // Takes a file for iOwner; false with the reason when none is left to it.
  bool TakeFile(const std::string& iOwner, std::string* oWhy);
  void Give(const std::string& iOwner, unsigned long long iMemory, int iFiles);
  // What iFrom holds of a request goes over to iTo (the request turned out to be of a user).
  void Move(const std::string& iFrom, const std::string& iTo, unsigned long long iMemory, int iFiles);

 private:
  struct Held {
    unsigned long long memory = 0;
    int files = 0;
  };
  std::mutex m_mutex;
  unsigned long long m_memory = 0;         // under m_mutex, all together
  int m_files = 0;                         // under m_mutex, all together
  std::map<std::string, Held> m_held;      // under m_mutex, by owner
};

// The bytes of one request: the first ones in memory, the rest in a file that has no name (it goes
// with its descriptor). Written while the request arrives, then read from the beginning once it is
// whole. The memory past kOwnBytes is mapped for the request alone and unmapped when it ends, so
// that the system has it back at once.
class PdmRequestBytes {
 public:
  // What a request keeps in memory however full the budget is, and what it keeps at most.
  static constexpr size_t kOwnBytes = 64 * 1024;
  static constexpr size_t kInMemoryBytes = 1 << 20;

  PdmRequestBytes() = default;
  ~PdmRequestBytes();
  PdmRequestBytes(const PdmRequestBytes&) = delete;
  PdmRequestBytes& operator=(const PdmRequestBytes&) = delete;

  // Where a file for the bytes past the memory is made (the system's temporary folder unless set),
  // and the budget the memory and the file are taken from (none: 1 MiB in memory, a file always).
  // What the request holds of the budget is its owner's: iOwner's until OwnedBy names another
  // (the user whose session the request turned out to be of), and iOwner's again after Clear.
  void SpoolIn(const std::string& iFolder, PdmRequestBudget* iBudget = nullptr, const std::string& iOwner = std::string()) {
    m_folder = iFolder;
    m_budget = iBudget;
    m_firstOwner = m_owner = iOwner;
  }
  void OwnedBy(const std::string& iOwner);
  // False with the reason when the bytes cannot be kept (no file can be made, a full disk, the
  // budget's files all taken). With iBody, the bytes are those of a DIME message whose content
  // lies there among them: the data of its first attachment go to a file of their own once a
  // folder for it is set.
  bool Append(const char* iBytes, size_t iLength, std::string* oWhy, const PdmBodySpans* iBody = nullptr);
  // From now on, the data of the first attachment go to a file without a name in iFolder (none:
  // they stay with the other bytes), which the upload's sink names once the attachment is whole:
  // an upload is written to the disk once, as it arrives.
  void StreamAttachmentInto(const std::string& iFolder) {
    m_attachmentFolder = iFolder;
    m_attachmentFolderSet = true;
  }
  bool StreamsAttachment() const { return m_attachmentFolderSet; }
  // The file of the first attachment's data, and the attachment's offsets from which and up to
  // which its data went there (the others are among the other bytes); -1 when there is none.
  int AttachmentFile(unsigned long long* oFrom, unsigned long long* oUntil) const {
    *oFrom = m_attachmentFrom;
    *oUntil = m_attachmentUntil;
    return m_attachmentFile;
  }
  // The SHA-256 digest (lower-case hex) of the first attachment's data, taken as they arrived;
  // false when they were not iSize bytes (the parse found another attachment than the scan), or
  // none was taken.
  bool AttachmentDigest(unsigned long long iSize, std::string* oSha256);
  unsigned long long Size() const { return m_size; }

  // Reading from the beginning: Read hands out the next bytes, 0 at the end (or when the file
  // cannot be read).
  void Rewind() {
    m_readAt = 0;
    m_readStored = 0;
    m_nextPiece = 0;
  }
  size_t Read(char* oBuffer, size_t iLength);
  // From now on, what has been read of the file goes back to the disk: the bytes are read once
  // (no Rewind follows), and an upload takes the room of one copy while it is written elsewhere.
  void GiveBackAsRead() { m_giveBack = true; }

  // Empty again, its memory and its file given back.
  void Clear();

 private:
  bool Grow(size_t iInMemory);
  bool Store(const char* iBytes, size_t iLength, std::string* oWhy);
  bool Divert(const char* iBytes, size_t iLength, std::string* oWhy);
  size_t ReadStored(char* oBuffer, size_t iLength);
  const char* Memory() const { return m_mapped ? m_mapped : m_memory.data(); }

  std::string m_folder;
  PdmRequestBudget* m_budget = nullptr;
  std::string m_firstOwner, m_owner;
  std::string m_memory;        // up to kOwnBytes
  char* m_mapped = nullptr;    // kInMemoryBytes mapped once the request outgrows kOwnBytes
  size_t m_inMemory = 0;       // of the bytes, those in memory
  size_t m_budgeted = 0;       // of those, the ones taken from the budget
  int m_file = -1;
  unsigned long long m_size = 0;      // all bytes, the attachment's in its file included
  unsigned long long m_stored = 0;    // in memory and in m_file
  unsigned long long m_readAt = 0;
  unsigned long long m_readStored = 0;
  // The data of the first attachment in a file of their own: where each piece lies among the
  // request's bytes, and in the file.
  struct Piece {
    unsigned long long at, length, offset;
  };
  PdmDimeScanner m_dime;
  bool m_attachmentFolderSet = false;
  std::string m_attachmentFolder;
  bool m_attachmentRefused = false;  // no file could be had: the data stay with the other bytes
  int m_attachmentFile = -1;
  unsigned long long m_attachmentSeen = 0;  // data of the first attachment so far
  unsigned long long m_attachmentFrom = 0;  // of those, the ones before the file
  // Where the file ends: a body in as many small chunks as kMostPieces says where the data lie no
  // further than that, so that what a request holds in memory stays bounded.
  static constexpr unsigned long long kNoEnd = ~0ULL;
  static constexpr size_t kMostPieces = 1 << 16;
  unsigned long long m_attachmentUntil = kNoEnd;
  unsigned long long m_attachmentSynced = 0;  // of the file, what the disk was told to take
  std::vector<Piece> m_pieces;
  size_t m_nextPiece = 0;  // while reading
  EVP_MD_CTX* m_digest = nullptr;  // of the first attachment's data, while it may go to a file
  bool m_giveBack = false;
  unsigned long long m_givenBack = 0;  // bytes of the file whose room is given back
};

}  // namespace pdmserver

#endif
