/*
 * Builds XML by appending finished pieces to one text. The methods that make tags or escaped text
 * assemble their piece in a local string, hand it over in a single append and return the writer,
 * so calls can be chained. Text content and attribute values are escaped on the way; tag names,
 * attribute names, raw markup and fragments go in unchanged. Open elements are not tracked, so the
 * caller must pair Start and End itself.
 */
#include "QKTXmlWriter.h"

#include <cstring>
#include <utility>

// Copies whole runs between special characters; "from" marks the start of the run still to be
// copied. For a<b the hit at index 1 appends "a" and "&lt;" and sets "from" to 2, and the append
// after the loop adds "b".
void QKTXmlWriter::AppendEscaped(std::string& ioOut, const std::string& iText) {
  size_t from = 0;
  for (size_t i = 0; i < iText.size(); ++i) {
    const char* entity = nullptr;
    switch (iText[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    ioOut.append(iText, from, i - from);
    ioOut += entity;
    from = i + 1;
  }
  ioOut.append(iText, from, std::string::npos);
}

CATUnicodeString QKTXmlWriter::Escape(const CATUnicodeString& iText) {
  const std::string& text = iText.StdString();
  // Text without special characters is returned as it is, which spares building a new string.
  if (text.find_first_of("&<>\"") == std::string::npos) return iText;
  std::string out;
  out.reserve(text.size() + 16);
  AppendEscaped(out, text);
  return CATUnicodeString(std::move(out));
}

namespace {

// Leaves the tag open, so that the caller can end it with ">" or "/>".
void AppendTagAndAttributes(std::string& ioOut, const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs) {
  ioOut += '<';
  ioOut += iTag;
  for (const QKTXmlAttr& attr : iAttrs) {
    ioOut += ' ';
    ioOut += attr.name;
    ioOut += "=\"";
    QKTXmlWriter::AppendEscaped(ioOut, attr.value.StdString());
    ioOut += '"';
  }
}

}  // namespace

void QKTXmlWriter::AppendStartTag(std::string& ioOut, const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs) {
  AppendTagAndAttributes(ioOut, iTag, iAttrs);
  ioOut += '>';
}

void QKTXmlWriter::Append(std::string&& iPiece) { m_text.Append(CATUnicodeString(std::move(iPiece))); }

QKTXmlWriter& QKTXmlWriter::Markup(const char* iMarkup) {
  Append(std::string(iMarkup));
  return *this;
}

QKTXmlWriter& QKTXmlWriter::Start(const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs) {
  std::string piece;
  AppendStartTag(piece, iTag, iAttrs);
  Append(std::move(piece));
  return *this;
}

QKTXmlWriter& QKTXmlWriter::Text(const CATUnicodeString& iValue) {
  std::string piece;
  AppendEscaped(piece, iValue.StdString());
  Append(std::move(piece));
  return *this;
}

QKTXmlWriter& QKTXmlWriter::End(const char* iTag) {
  std::string piece("</");
  piece += iTag;
  piece += '>';
  Append(std::move(piece));
  return *this;
}

QKTXmlWriter& QKTXmlWriter::Element(const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs,
                                    const CATUnicodeString& iValue) {
  std::string piece;
  // The size is just an estimate that leaves out the attributes; the string grows if it falls
  // short.
  piece.reserve(std::strlen(iTag) * 2 + iValue.StdString().size() + 16);
  AppendStartTag(piece, iTag, iAttrs);
  AppendEscaped(piece, iValue.StdString());
  piece += "</";
  piece += iTag;
  piece += '>';
  Append(std::move(piece));
  return *this;
}

QKTXmlWriter& QKTXmlWriter::EmptyElement(const char* iTag, std::initializer_list<QKTXmlAttr> iAttrs) {
  std::string piece;
  AppendTagAndAttributes(piece, iTag, iAttrs);
  piece += "/>";
  Append(std::move(piece));
  return *this;
}

// The text must already be well-formed XML, since nothing is escaped or checked here.
QKTXmlWriter& QKTXmlWriter::Fragment(const CATUnicodeString& iXml) {
  m_text.Append(iXml);
  return *this;
}

QKTXmlWriter& QKTXmlWriter::AttrElement(const CATUnicodeString& iName, const CATUnicodeString& iValue) {
  return Element("a", {{"name", iName}}, iValue);
}
