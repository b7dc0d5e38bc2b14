// PDM timestamps turned into client times, and modification times of files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "FileTestSupport.h"
#include "QKTFileUtil.h"
#include "QKTProcessTest.h"

namespace {

// Checks, through QKTFileUtil, how the text of a PDM timestamp becomes seconds since 1970 and how
// that time is set on and read back from files on disk. Rows of ConversionCase drive both the pure
// conversion and the stamping of exchange-map files, so the two are held to the same numbers.
// Refused input is checked for its error and, where an output was passed in with a known value,
// for leaving that value alone. The files live in temporary folders and their times are read with
// stat, so what counts is the state on disk.
class TimestampTest : public QKTProcessTest {};

// One row holds the input and both forms of the answer: text is the decimal form of seconds,
// because the conversion has a numeric and a textual output.
struct ConversionCase {
  const char* pdm;
  long long seconds;
  const char* text;
};

// The rows sit on range edges: 2147483647 and 2147483648 lie on either side of the signed 32-bit
// limit, and 4294967296 no longer fits 32 bits at all. The row for 2100-03-01 needs a February of
// 28 days, as 2100 is no leap year.
TEST_F(TimestampTest, ConvertsPdmTimestampsToSecondsSince1970) {
  const std::vector<ConversionCase> cases = {
      {"1970-01-01T00:00:00", 0LL, "0"},
      {"1970-01-01 00:00:00", 0LL, "0"},
      {"1970-01-01T00:00:00.999", 0LL, "0"},
      {"2000-01-01T00:00:00", 946684800LL, "946684800"},
      {"2024-02-29T12:00:00", 1709208000LL, "1709208000"},
      {"2024-02-29 12:00:00.500", 1709208000LL, "1709208000"},
      {"2038-01-19T03:14:07", 2147483647LL, "2147483647"},
      {"2038-01-19T03:14:08", 2147483648LL, "2147483648"},
      {"2106-02-07T06:28:16", 4294967296LL, "4294967296"},
      {"2100-03-01T00:00:00", 4107542400LL, "4107542400"},
      {"2023-13-01T00:00:00", 1704067200LL, "1704067200"},  // month 13 is January of the next year
      {"2023-12-31T24:00:00", 1704067200LL, "1704067200"},  // hour 24 carries into the next day
      {"1969-12-31T23:59:59", -1LL, "-1"},
      {"2024-01-01T00:00:xx", 1704067200LL, "1704067200"},  // an unreadable field counts as 0
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.pdm);
    // No row expects 12345, so an output that the call leaves unwritten fails the comparison
    // below.
    CATLONG64 seconds = 12345;
    CATUnicodeString usText;
    ASSERT_TRUE(SUCCEEDED(QKTFileUtil::ConvertTimestampPdmToClient(c.pdm, &seconds, &usText)));
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(usText.StdString(), c.text);
    // Either output alone gives the same result.
    CATLONG64 secondsOnly = 0;
    CATUnicodeString usTextOnly;
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::ConvertTimestampPdmToClient(c.pdm, &secondsOnly, nullptr)));
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::ConvertTimestampPdmToClient(c.pdm, nullptr, &usTextOnly)));
    // Both outputs may be null at once; the call still has to succeed.
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::ConvertTimestampPdmToClient(c.pdm, nullptr, nullptr)));
    EXPECT_EQ(secondsOnly, c.seconds);
    EXPECT_EQ(usTextOnly.StdString(), c.text);
  }
}

// The texts converted above have 19 characters, or 23 with milliseconds. These have 18, 20, 21 and
// 10.
TEST_F(TimestampTest, RefusesTimestampsOfAnotherLength) {
  const std::vector<std::string> wrongLengths = {"2024-02-29T12:00:0", "2024-02-29T12:00:00Z", "2024-02-29T12:00:00.5",
                                                 "2024-02-29"};
  for (const std::string& pdm : wrongLengths) {
    SCOPED_TRACE(pdm);
    CATLONG64 seconds = 77;
    CATUnicodeString usText("unchanged");
    const HRESULT hr = QKTFileUtil::ConvertTimestampPdmToClient(pdm.c_str(), &seconds, &usText);
    EXPECT_EQ(hr, E_FAIL);
    // A wrong length gives a bare E_FAIL with no error object attached, so a caller has no message
    // to show unless it makes its own.
    EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);
    EXPECT_EQ(seconds, 77);
    EXPECT_EQ(usText.StdString(), "unchanged");
  }
  // The empty text breaks a precondition and is reported as an assertion that names the condition,
  // unlike the bare E_FAIL of the other lengths.
  const HRESULT hr = QKTFileUtil::ConvertTimestampPdmToClient("", nullptr, nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_EQ(AttachedParameter(hr), "usPdmTimeStamp != \"\"");
}

TEST_F(TimestampTest, StampsExchangeMapFilesWithThePdmTime) {
  qkt_file_test::ExchangeMap xmap;
  WriteTextFile(xmap.File("Part1.CATPart"), "part");
  const std::vector<ConversionCase> cases = {
      {"2024-02-29T12:00:00", 1709208000LL, "1709208000"},
      {"2038-01-19T03:14:08.000", 2147483648LL, "2147483648"},
      {"2106-02-07 06:28:16", 4294967296LL, "4294967296"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.pdm);
    // The name may carry a folder part: the exchange-map file of its name is stamped.
    ASSERT_TRUE(SUCCEEDED(QKTFileUtil::SetTimestampOnFile("C:\\elsewhere\\Part1.CATPart", c.pdm)));
    struct stat status;
    ASSERT_EQ(::stat(xmap.File("Part1.CATPart").c_str(), &status), 0);
    EXPECT_EQ(static_cast<long long>(status.st_mtime), c.seconds);
    // The access time receives the same value as the modification time.
    EXPECT_EQ(static_cast<long long>(status.st_atime), c.seconds);
    CATUnicodeString usModified;
    // Reading the time back through the utility closes the circle: the decimal text equals that of
    // the conversion, also beyond 32 bits.
    ASSERT_TRUE(SUCCEEDED(QKTFileUtil::GetLastModificationFromFile(xmap.File("Part1.CATPart").c_str(), &usModified)));
    EXPECT_EQ(usModified.StdString(), c.text);
  }

  // A timestamp of a wrong length stamps nothing.
  HRESULT hr = QKTFileUtil::SetTimestampOnFile("Part1.CATPart", "2000-01-01T00:00:00Z");
  EXPECT_TRUE(FAILED(hr));
  // The conversion attaches no error for a wrong length, so the stamping call reports its own,
  // with the name of the step that failed.
  EXPECT_EQ(AttachedParameter(hr), "ConvertTimestampPdmToClient");
  CATUnicodeString usModified;
  QKTFileUtil::GetLastModificationFromFile(xmap.File("Part1.CATPart").c_str(), &usModified);
  // This is the time of the last row of the loop, which shows that the refused call left the file
  // as it was.
  EXPECT_EQ(usModified.StdString(), "4294967296");

  // A hostile name is refused before anything is touched; a missing file is a failure.
  hr = QKTFileUtil::SetTimestampOnFile("..", "2000-01-01T00:00:00");
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
  hr = QKTFileUtil::SetTimestampOnFile("missing.CATPart", "2000-01-01T00:00:00");
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
  // Parameter 1 is the full path inside the exchange map, although the caller gave a bare name;
  // parameter 2 is the system's text for the error.
  EXPECT_EQ(AttachedParameter(hr, 1), xmap.File("missing.CATPart"));
  EXPECT_EQ(AttachedParameter(hr, 2), std::strerror(ENOENT));
}

TEST_F(TimestampTest, ALinkPlantedInTheExchangeMapIsNotStamped) {
  qkt_file_test::ExchangeMap xmap;
  TempFolder outside;
  WriteTextFile(outside.File("elsewhere.CATPart"), "not ours");
  // The target gets a known time first. 1000000000 differs from the 1709208000 that the call is
  // asked to set, so a stamp that went through the link would show.
  struct utimbuf old = {1000000000, 1000000000};
  ASSERT_EQ(::utime(outside.File("elsewhere.CATPart").c_str(), &old), 0);
  ASSERT_EQ(::symlink(outside.File("elsewhere.CATPart").c_str(), xmap.File("Part1.CATPart").c_str()), 0);

  const HRESULT hr = QKTFileUtil::SetTimestampOnFile("Part1.CATPart", "2024-02-29T12:00:00");
  EXPECT_TRUE(FAILED(hr));
  struct stat status;
  // The target is examined by its own path, not through the link, so the check does not depend on
  // how the link is followed.
  ASSERT_EQ(::stat(outside.File("elsewhere.CATPart").c_str(), &status), 0);
  EXPECT_EQ(static_cast<long long>(status.st_mtime), 1000000000LL);
}

TEST_F(TimestampTest, ModificationTimeOfAFileIsPlainDecimalText) {
  TempFolder folder;
  const std::string path = folder.File("f.txt");
  WriteTextFile(path, "x");
  struct utimbuf times = {1000000000, 1000000000};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  CATUnicodeString usModified;
  ASSERT_TRUE(SUCCEEDED(QKTFileUtil::GetLastModificationFromFile(path.c_str(), &usModified)));
  EXPECT_EQ(usModified.StdString(), "1000000000");

  // The preset text must survive the failing call, so a caller's earlier value is not replaced by
  // an empty one.
  CATUnicodeString usUnchanged("unchanged");
  HRESULT hr = QKTFileUtil::GetLastModificationFromFile(folder.File("missing").c_str(), &usUnchanged);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
  EXPECT_EQ(AttachedParameter(hr, 0), "Reading the modification time of the file");
  EXPECT_EQ(AttachedParameter(hr, 2), std::strerror(ENOENT));
  EXPECT_EQ(usUnchanged.StdString(), "unchanged");

  // An empty path and a null output are broken preconditions, reported by the condition's text and
  // not as a failed file operation.
  hr = QKTFileUtil::GetLastModificationFromFile("", &usUnchanged);
  EXPECT_EQ(AttachedParameter(hr), "usExternalLocation != \"\"");
  hr = QKTFileUtil::GetLastModificationFromFile(path.c_str(), nullptr);
  EXPECT_EQ(AttachedParameter(hr), "pusLastModDate != NULL");
}

}  // namespace
