// Text functions of the add-in: splitting a delimited text into a list and joining it back,
// escaping display texts for XML and back, checking typed file names for characters that are
// not allowed, the "QktInfo" list form ({a}{b}{c}), the text of a message-box list and the
// instance name inside an instance info text. Comparisons are exact; lists are 1-based.
//
// A leading or trailing character argument of the null character means "none".
#ifndef QKTStringUtil_h
#define QKTStringUtil_h

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeChar.h"
#include "CATUnicodeString.h"

class QKTStringUtil {
 public:
  // The decimal text of a number ("42", "-1").
  static CATUnicodeString IntText(int iValue);

  // Appends the text unless the list holds it already; a null list does nothing.
  static void SetAdd(const CATUnicodeString& iString, CATListValCATUnicodeString* pList);

  // Splits the text at every occurrence of the separator, keeping empty pieces, after
  // stripping every leading iLeadingChar and every trailing iTrailingChar. An empty text gives
  // one empty entry. An empty separator splits nothing: the whole text is the one entry.
  static HRESULT ConvertStringToList(const CATUnicodeString& iString, const CATUnicodeString& iSeparator,
                                     CATListValCATUnicodeString* pConvertedList,
                                     const CATUnicodeChar& iLeadingChar = CATUnicodeChar(),
                                     const CATUnicodeChar& iTrailingChar = CATUnicodeChar());
  // Joins the entries with the separator between iLeadingChar and iTrailingChar; an empty
  // list gives the empty text (without the two characters).
  static HRESULT ConvertListToString(const CATListValCATUnicodeString& iStringList, const CATUnicodeString& iSeparator,
                                     CATUnicodeString* pusConvertedString,
                                     const CATUnicodeChar& iLeadingChar = CATUnicodeChar(),
                                     const CATUnicodeChar& iTrailingChar = CATUnicodeChar());
  // The text of a message box: the entries one per line, at most MaxSize + 1 of them, and
  // "..." after the last written one when entries were left out.
  static HRESULT ConvertListToString(const CATListValCATUnicodeString& StringList, int MaxSize,
                                     CATUnicodeString* pusString);

  // & < > and the double quote become entities (in that order); the apostrophe stays.
  static HRESULT ConvertDisplayStringToXmlString(CATUnicodeString* pusString);
  // &amp; &lt; &gt; &quot; become the characters again (in that order).
  static HRESULT ConvertXmlStringToDisplayString(CATUnicodeString* pusString);

  // Sets the flag when the text holds a character outside the 85 characters allowed in file
  // names that users type.
  static HRESULT CheckForInvalidCharacters(const CATUnicodeString& iString,
                                           unsigned char* pbContainsInvalidCharacters);

  // The first control character of a text (any below U+0020 but tab, line feed and carriage
  // return, which no document or request can carry, and U+007F, which XML carries but no text a
  // user means holds) as "U+0001"; empty when the text holds none.
  static CATUnicodeString FirstControlCharacter(const CATUnicodeString& iString);

  // The text after the first "/" of the instance info, or the whole info without "/".
  static HRESULT GetInstanceNameFromInstanceInfoString(const CATUnicodeString& iInstanceInfo,
                                                       CATUnicodeString* pusInstanceName);
  static HRESULT GetInstanceNamesFromInstanceInfos(const CATListValCATUnicodeString& iInstanceInfos,
                                                   CATListValCATUnicodeString* pInstanceNameList);

  // "{a}{b}{c}" (blanks around it allowed) to a, b, c.
  static HRESULT ConvertQktInfoListAttrString(const CATUnicodeString& iString,
                                              CATListValCATUnicodeString* pConvertedList);
  // a, b, c to "{a}{b}{c}"; the empty list to the empty text.
  static HRESULT ConvertQktInfoStringList(const CATListValCATUnicodeString& iStringList,
                                          CATUnicodeString* pusConvertedString);
};

#endif
