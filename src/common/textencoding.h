#pragma once

#include <QByteArray>
#include <QString>

// How a script's bytes are read as text. Decided once per file when it is read
// (decideEncoding) and used by everything that shows, searches or writes text in it.
enum class TextEncoding { Utf8, Cp1250 };

// Valid UTF-8 (ASCII included, with or without a byte-order mark) is UTF-8; a mark
// followed by bytes that are not UTF-8 is still UTF-8; anything else is CP1250.
TextEncoding decideEncoding(const QByteArray &fileBytes);

// "UTF-8" or "Windows-1250", as the editor's status bar names it.
QString encodingName(TextEncoding encoding);

bool isValidUtf8(const QByteArray &bytes);
// True when the bytes hold both encodings: bytes that are no UTF-8, and UTF-8 sequences of the
// letters and signs a Windows-1250 text has. Letters of the code page that happen to form valid
// UTF-8 ("ÓŁ", "óśźż") spell characters of other scripts, so they count for neither.
bool mixesEncodings(const QByteArray &bytes);

// The length of the valid UTF-8 sequence at p (n bytes available there) and its code
// point; 0 when the bytes there are not one.
int utf8SequenceAt(const unsigned char *p, qsizetype n, char32_t &code);

// The character of a CP1250 byte. The five bytes the code page leaves undefined read as
// the control characters of the same value, so they are written back unchanged.
char16_t cp1250Character(unsigned char byte);
// The CP1250 byte of a character, or -1 when the code page has none.
int cp1250Byte(char32_t character);

// The editor's bytes of a file: a CP1250 file becomes UTF-8, a UTF-8 file stays as it is
// (bytes that are not UTF-8 included).
QByteArray editorBytesOfFile(const QByteArray &fileBytes, TextEncoding encoding);

// The file's bytes of editor bytes. For CP1250 every UTF-8 sequence becomes its CP1250
// byte; a character CP1250 cannot hold becomes "?" and is added once to *missing; a byte
// that is no UTF-8 sequence stays as it is, and a leading byte-order mark is dropped.
QByteArray fileBytesOfEditor(const QByteArray &editorBytes, TextEncoding encoding, QString *missing = nullptr);

// The text of a file's bytes as the editor shows it: CP1250 byte by byte, or UTF-8
// sequence by sequence with any other byte read as its CP1250 character.
QString decodeText(const QByteArray &bytes, TextEncoding encoding);
// The same under the file's own decision.
QString decodeText(const QByteArray &fileBytes);

// Text in this encoding; characters CP1250 cannot hold become "?" and are added once to *missing.
QByteArray encodeText(const QString &text, TextEncoding encoding, QString *missing = nullptr);
