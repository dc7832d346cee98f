// Line ends as a save writes them: every line ends with CR LF, against the plain reading of
// CR LF, lone CR and lone LF.
#include "fuzzing.h"

#include "common/textfile.h"

namespace {

QByteArray reference(const QByteArray &text)
{
    QByteArray out;
    QByteArray line;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += line + "\r\n";
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        out += line + "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    const QByteArray out = withCrLfLineEnds(text);
    FUZZ_CHECK(out == reference(text));
    FUZZ_CHECK(withCrLfLineEnds(out) == out);
    return 0;
}
