// The one writer of request XML. Every request text is built by appending pieces to a text the
// caller owns; this writer appends them. Markup of the system's own (the declaration, tags, a line
// feed) goes in as it stands; every text and attribute value goes through Escape exactly once, so
// a key, class or value from the server holding "&", "<", ">" or a double quote can neither break
// the request nor add markup to it. Text without those characters is appended byte for byte.
//
// Elements are written with a start and an end tag, also when empty, except where the request
// vocabulary has an empty-element tag of its own (EmptyElement); a start tag is written whole,
// with its attributes, so that a fragment written by another function in between never lands
// inside an open tag. The writer keeps no state besides the text it appends to.
#ifndef QKTXmlWriter_h
#define QKTXmlWriter_h

#include <initializer_list>
#include <string>

#include "CATUnicodeString.h"

// One XML attribute of a start tag: its name (the system's own) and its value (escaped).
struct QKTXmlAttr {
  const char* name;
  const CATUnicodeString& value;
};

class QKTXmlWriter {
 public:
  explicit QKTXmlWriter(CATUnicodeString& ioText) : m_text(ioText) {}
  QKTXmlWriter(const QKTXmlWriter&) = delete;
  QKTXmlWriter& operator=(const QKTXmlWriter&) = delete;

  // Markup as it stands: tags, the declaration, a line feed.
  QKTXmlWriter& Markup(const char* iMarkup);
  // <tag a1="v1" ...>
  QKTXmlWriter& Start(const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs = {});
  // Character data, escaped.
  QKTXmlWriter& Text(const CATUnicodeString& iValue);
  // </tag>
  QKTXmlWriter& End(const char* iTag);
  // <tag a1="v1" ...>value</tag>
  QKTXmlWriter& Element(const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs, const CATUnicodeString& iValue);
  // <tag a1="v1" .../>
  QKTXmlWriter& EmptyElement(const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs);
  // The attribute element of a request: <a name="N">V</a>.
  QKTXmlWriter& AttrElement(const CATUnicodeString& iName, const CATUnicodeString& iValue);
  // An XML fragment that another writer already wrote (its values escaped there), as it stands.
  QKTXmlWriter& Fragment(const CATUnicodeString& iXml);

  // "&", "<", ">" and the double quote become "&amp;", "&lt;", "&gt;" and "&quot;"; the apostrophe
  // stays (every attribute value is written between double quotes).
  static void AppendEscaped(std::string& ioOut, const std::string& iText);
  static CATUnicodeString Escape(const CATUnicodeString& iText);

 private:
  static void AppendStartTag(std::string& ioOut, const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs);
  void Append(std::string&& iPiece);

  CATUnicodeString& m_text;
};

#endif
