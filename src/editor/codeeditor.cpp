#include "editor/codeeditor.h"

#include "common/textfile.h"
#include "editor/editoraccessible.h"
#include "editor/editortexts.h"
#include "editor/lualexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>

#include <algorithm>

namespace {

constexpr int kBookmarkMargin = CodeEditor::MarkMargin;
constexpr int kNumberMargin = 1;
constexpr int kChangeMargin = 2;
constexpr int kSeparatorMargin = 3;
constexpr int kFoldMargin = 4;
constexpr int kNumberWidth = 17;
constexpr int kBookmarkMask = (1 << 10) - 1;
constexpr int kSymbolMask =
    kBookmarkMask | (1 << CodeEditor::SyntaxErrorMarker) | (1 << CodeEditor::FieldWarningMarker) | (1 << CodeEditor::FixMarker);
constexpr int kChangeMask = (1 << CodeEditor::ChangedMarker) | (1 << CodeEditor::SavedMarker);

// Every bit a finished insert or delete carries: hidden from the component inside a batch.
constexpr long kDoneChangeBits = QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
                                 QsciScintillaBase::SC_PERFORMED_USER | QsciScintillaBase::SC_PERFORMED_UNDO |
                                 QsciScintillaBase::SC_PERFORMED_REDO | QsciScintillaBase::SC_MULTISTEPUNDOREDO |
                                 QsciScintillaBase::SC_LASTSTEPINUNDOREDO | QsciScintillaBase::SC_MULTILINEUNDOREDO |
                                 QsciScintillaBase::SC_STARTACTION;
constexpr int kComingChange = QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

const QColor kChangedColor(252, 233, 0);
const QColor kSavedColor(0, 176, 0);

QString fixedFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const char *name : {"Courier New", "Liberation Mono"}) {
        if (families.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QImage bookmarkImage(int n)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(70, 110, 200));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    return image;
}

} // namespace

QFont CodeEditor::editorFont(const QWidget *forDpi)
{
    static const QString family = fixedFamily();
    QFont font(family);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    font.setStyleStrategy(QFont::NoAntialias);
    // Character height in pixels; a pixel size would leave the style font without a point size.
    font.setPointSizeF(13 * 72.0 / forDpi->logicalDpiY());
    return font;
}

CodeEditor::CodeEditor(QWidget *parent)
    : QsciScintilla(parent)
{
    // The component's own accessible counts characters from the text's start at every call.
    EditorAccessible::install();
    m_font = editorFont(this);
    setUtf8(true);
    setEolMode(EolWindows);
    setFont(m_font);
    SendScintilla(SCI_SETFONTQUALITY, SC_EFF_QUALITY_NON_ANTIALIASED);
    setBraceMatching(SloppyBraceMatch);
    applyMarginStyle();
    setUpGutter();
    setUpKeys();
    applyBraceStyle();

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &CodeEditor::onModified);
    // Whoever acts on an added character sees the text's change told first, as outside a batch.
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &CodeEditor::releaseHeldChange);
    connect(this, &QsciScintilla::linesChanged, this, &CodeEditor::updateLineNumberWidth);
    updateLineNumberWidth();
}

void CodeEditor::enableKeywordHighlighting()
{
    setLexer(new LuaKeywordLexer(m_font, this));
    // A lexer brings its own styles: the ones the gutter and the braces use are set again.
    applyBraceStyle();
    applyMarginStyle();
}

void CodeEditor::applyMarginStyle()
{
    setMarginsFont(m_font);
    setMarginsBackgroundColor(palette().color(QPalette::Button));
    setMarginsForegroundColor(palette().color(QPalette::ButtonText));
}

void CodeEditor::setUpGutter()
{
    setMarginType(kBookmarkMargin, SymbolMargin);
    setMarginWidth(kBookmarkMargin, 24);
    setMarginMarkerMask(kBookmarkMargin, kSymbolMask);

    setMarginType(kNumberMargin, NumberMargin);
    setMarginMarkerMask(kNumberMargin, 0);

    setMarginType(kChangeMargin, SymbolMarginColor);
    setMarginWidth(kChangeMargin, 4);
    setMarginMarkerMask(kChangeMargin, kChangeMask);
    setMarginBackgroundColor(kChangeMargin, palette().color(QPalette::Base));
    markerDefine(FullRectangle, ChangedMarker);
    setMarkerBackgroundColor(kChangedColor, ChangedMarker);
    markerDefine(FullRectangle, SavedMarker);
    setMarkerBackgroundColor(kSavedColor, SavedMarker);

    setMarginType(kSeparatorMargin, SymbolMarginColor);
    setMarginWidth(kSeparatorMargin, 2);
    setMarginMarkerMask(kSeparatorMargin, 0);
    setMarginBackgroundColor(kSeparatorMargin, palette().color(QPalette::Mid));

    setFolding(BoxedTreeFoldStyle, kFoldMargin);
}

void CodeEditor::setUpKeys()
{
    QsciCommandSet *commands = standardCommands();
    // Redo moves off Ctrl+Y, which deletes the line.
    QsciCommand *redo = commands->find(QsciCommand::Redo);
    redo->setKey((Qt::CTRL | Qt::SHIFT | Qt::Key_Z).toCombined());
    redo->setAlternateKey((Qt::ALT | Qt::SHIFT | Qt::Key_Backspace).toCombined());
    commands->find(QsciCommand::LineDelete)->setKey((Qt::CTRL | Qt::Key_Y).toCombined());
    // Ctrl+Shift+U unindents; the command set would swallow it for upper case.
    commands->find(QsciCommand::SelectionUpperCase)->setKey(0);
    commands->find(QsciCommand::SelectionUpperCase)->setAlternateKey(0);

    auto bind = [this](const QKeySequence &keys, auto slot) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    for (int n = 0; n < 10; ++n) {
        const auto digit = Qt::Key(Qt::Key_0 + n);
        bind(QKeySequence(Qt::CTRL | Qt::SHIFT | digit), [this, n] { toggleBookmark(n); });
        bind(QKeySequence(Qt::CTRL | digit), [this, n] { gotoBookmark(n); });
    }
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [this] { indentBlock(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), [this] { unindentBlock(); });
}

void CodeEditor::applyBraceStyle()
{
    const QByteArray family = m_font.family().toUtf8();
    SendScintilla(SCI_STYLESETFONT, STYLE_BRACELIGHT, family.constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_BRACELIGHT,
                  long(m_font.pointSizeF() * SC_FONT_SIZE_MULTIPLIER));
    SendScintilla(SCI_STYLESETBOLD, STYLE_BRACELIGHT, 1L);
}

void CodeEditor::updateLineNumberWidth()
{
    const int digits = std::max(2, int(QString::number(lines()).size()));
    if (digits == m_numberDigits)
        return;
    m_numberDigits = digits;
    // 17 pixels hold two digits; every further digit widens the column by one.
    setMarginWidth(kNumberMargin, kNumberWidth + (digits - 2) * QFontMetrics(m_font).horizontalAdvance(QLatin1Char('0')));
}

void CodeEditor::loadBytes(const QByteArray &bytes)
{
    loadBytes(bytes, decideEncoding(bytes));
}

void CodeEditor::loadBytes(const QByteArray &bytes, TextEncoding encoding)
{
    replaceText(editorBytesOfFile(bytes, encoding), encoding,
                encoding == TextEncoding::Cp1250 && mixesEncodings(bytes));
}

void CodeEditor::loadEditorBytes(const QByteArray &bytes, TextEncoding encoding)
{
    replaceText(bytes, encoding, false);
}

void CodeEditor::replaceText(const QByteArray &bytes, TextEncoding encoding, bool mayMix)
{
    const bool encodingChanges = encoding != m_encoding;
    m_encoding = encoding;
    m_mayMix = mayMix;
    m_replacedSinceSave = false;
    m_loading = true;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    SendScintilla(SCI_CLEARALL);
    // Room for typing behind the text: otherwise the component's buffers are grown, copied
    // whole, after the first few keys (20 ms and more in a 5 MB script).
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(bytes.size() + bytes.size() / 16 + 4096));
    SendScintilla(SCI_ADDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0L);
    markerDeleteAll(ChangedMarker);
    markerDeleteAll(SavedMarker);
    m_loading = false;
    if (encodingChanges)
        emit encodingChanged();
    emit textLoaded();
}

void CodeEditor::clearText()
{
    loadBytes(QByteArray());
}

void CodeEditor::copyText(char *out, qsizetype length) const
{
    // Copied around the component's gap, which stays where the typing is: a pointer to the
    // whole text would move it to the end, and the next key would move it back through half
    // of a 5 MB text. The copy ends with a NUL after length bytes, where a QByteArray has one.
    if (length > 0)
        SendScintilla(SCI_GETTEXTRANGE, 0L, long(length), out);
}

QByteArray CodeEditor::textBytes() const
{
    // One copy straight out of the document: the journal takes it from a 5 MB text.
    const qsizetype length = SendScintilla(SCI_GETLENGTH);
    QByteArray bytes(length, Qt::Uninitialized);
    copyText(bytes.data(), length);
    return bytes;
}

void CodeEditor::textBytesInto(QByteArray &buffer) const
{
    const qsizetype length = SendScintilla(SCI_GETLENGTH);
    // A buffer held elsewhere (Qt would copy it before it is written) is replaced, and so is
    // one far larger than the text: a text cut down gives its memory back.
    if (!buffer.isDetached() || buffer.capacity() < length || buffer.capacity() > 2 * length + 65536) {
        // Room for the typing until the next copy.
        buffer = QByteArray();
        buffer.reserve(length + length / 16 + 4096);
    }
    buffer.resize(length);
    copyText(buffer.data(), length);
}

QByteArray CodeEditor::fileBytes(QString *missing) const
{
    // Read the document in place; only the result is copied out of it.
    const auto *text = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    QByteArray bytes = withCrLfLineEnds(QByteArray::fromRawData(text, SendScintilla(SCI_GETLENGTH)));
    if (m_encoding == TextEncoding::Cp1250)
        return fileBytesOfEditor(bytes, m_encoding, missing);
    bytes.detach();
    return bytes;
}

QByteArray CodeEditor::checkBytes() const
{
    return fileBytesOfEditor(textBytes(), m_encoding);
}

QString CodeEditor::charactersLackingInEncoding() const
{
    if (m_encoding == TextEncoding::Utf8)
        return QString();
    const auto *text = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    QString missing;
    fileBytesOfEditor(QByteArray::fromRawData(text, SendScintilla(SCI_GETLENGTH)), m_encoding, &missing);
    return missing;
}

void CodeEditor::setSaveEncoding(TextEncoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    setModifiedFlag(true);
    emit encodingChanged();
}

void CodeEditor::onModified(int position, int modificationType, const char *, int length, int linesAdded,
                            int, int, int, int, int)
{
    if (modificationType & kComingChange) {
        if (m_batchDepth > 0)
            holdChange(position, modificationType, length);
        return;
    }
    if (m_loading || !(modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    setModifiedFlag(true);
    const int first = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    int last = first;
    if (modificationType & SC_MOD_INSERTTEXT) {
        last = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + length)));
        // A line break typed at a line's end leaves the new empty line unchanged.
        last = std::max(first, std::min(last, first + linesAdded));
    }
    for (int line = first; line <= last; ++line)
        markLineChanged(line);
}

CodeEditor::ChangeBatch::ChangeBatch(CodeEditor &editor)
    : m_editor(editor)
{
    m_editor.beginBatch();
}

CodeEditor::ChangeBatch::~ChangeBatch()
{
    m_editor.endBatch();
}

void CodeEditor::beginBatch()
{
    if (m_batchDepth++ > 0)
        return;
    // The component still announces each change before making it; those notices pass.
    m_eventMask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>((m_eventMask & ~kDoneChangeBits) | kComingChange));
}

void CodeEditor::endBatch()
{
    if (--m_batchDepth > 0)
        return;
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_eventMask));
    releaseHeldChange();
}

void CodeEditor::holdChange(int position, int type, int length)
{
    // The change before this one is done now: the text stands as it left it.
    releaseHeldChange();
    HeldChange change;
    const bool insert = type & SC_MOD_BEFOREINSERT;
    change.type = (type & ~kComingChange) | (insert ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT);
    change.position = position;
    change.length = length;
    change.linesBefore = SendScintilla(SCI_GETLINECOUNT);
    // The notice of a finished change carries its text (the component's notice before it does
    // not): a deleted one is still there now, an inserted one is read once it is in.
    if (!insert)
        change.text = bytes(position, position + length).chopped(1);
    // The offset of the position is the same before the change as after it.
    if (QAccessible::isActive())
        change.accessibleOffset = EditorAccessible::offsetOfPosition(this, position);
    m_held = std::move(change);
}

void CodeEditor::releaseHeldChange()
{
    if (!m_held)
        return;
    HeldChange change = std::move(*m_held);
    m_held.reset();
    if (change.type & SC_MOD_INSERTTEXT)
        change.text = bytes(int(change.position), int(change.position + change.length)).chopped(1);
    if (change.accessibleOffset >= 0) {
        const QString text = QString::fromUtf8(change.text);
        if (change.type & SC_MOD_INSERTTEXT) {
            QAccessibleTextInsertEvent event(this, change.accessibleOffset, text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(this, change.accessibleOffset, text);
            QAccessible::updateAccessibility(&event);
        }
    }
    const int linesAdded = int(SendScintilla(SCI_GETLINECOUNT) - change.linesBefore);
    emit SCN_MODIFIED(int(change.position), change.type, change.text.constData(), int(change.length), linesAdded, 0, 0,
                      0, 0, 0);
}

void CodeEditor::keyPressEvent(QKeyEvent *event)
{
    ChangeBatch batch(*this);
    QsciScintilla::keyPressEvent(event);
}

void CodeEditor::inputMethodEvent(QInputMethodEvent *event)
{
    ChangeBatch batch(*this);
    QsciScintilla::inputMethodEvent(event);
}

void CodeEditor::dropEvent(QDropEvent *event)
{
    ChangeBatch batch(*this);
    QsciScintilla::dropEvent(event);
}

void CodeEditor::undo()
{
    ChangeBatch batch(*this);
    QsciScintilla::undo();
}

void CodeEditor::redo()
{
    ChangeBatch batch(*this);
    QsciScintilla::redo();
}

void CodeEditor::cut()
{
    ChangeBatch batch(*this);
    QsciScintilla::cut();
}

void CodeEditor::paste()
{
    ChangeBatch batch(*this);
    QsciScintilla::paste();
}

void CodeEditor::markLineChanged(int line)
{
    const unsigned present = markersAtLine(line);
    if (present & (1u << ChangedMarker))
        return;
    removeMarker(line, SavedMarker);
    markerAdd(line, ChangedMarker);
}

void CodeEditor::removeMarker(int line, int marker)
{
    while (markersAtLine(line) & (1u << marker))
        markerDelete(line, marker);
}

QMenu *CodeEditor::createContextMenu(int line)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return nullptr;
    // The component's entries keep their slots, enabled states and shortcuts; only the texts change.
    const std::pair<const char *, const QString &> polish[] = {
        {"Undo", EditorTexts::MenuUndo},   {"Redo", EditorTexts::MenuRedo},     {"Cut", EditorTexts::MenuCut},
        {"Copy", EditorTexts::MenuCopy},   {"Paste", EditorTexts::MenuPaste},   {"Delete", EditorTexts::MenuDelete},
        {"Select All", EditorTexts::MenuSelectAll},
    };
    for (QAction *action : menu->actions()) {
        const QString text = QString(action->text()).remove(QLatin1Char('&'));
        for (const auto &[english, polishText] : polish) {
            if (text == QLatin1String(english))
                action->setText(polishText);
        }
    }
    if (m_leadingActions) {
        int index = 0;
        if (line < 0)
            getCursorPosition(&line, &index);
        const QList<QAction *> leading = m_leadingActions(line, menu);
        if (!leading.isEmpty()) {
            QAction *first = menu->actions().value(0);
            menu->insertActions(first, leading);
            menu->insertSeparator(first);
        }
    }
    if (!m_contextActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_contextActions);
    }
    return menu;
}

void CodeEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->reason() == QContextMenuEvent::Mouse ? lineAt(event->pos()) : -1);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CodeEditor::restoreFileBytes(const QByteArray &bytes)
{
    const QByteArray text = editorBytesOfFile(bytes, decideEncoding(bytes));
    beginUndoAction();
    SendScintilla(SCI_SETTARGETRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()), text.constData());
    endUndoAction();
    SendScintilla(SCI_GOTOPOS, 0L);
    setModifiedFlag(true);
}

void CodeEditor::setModifiedFlag(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedFlagChanged(modified);
}

QIcon CodeEditor::modifiedMark()
{
    // A dot in the change bar's colour: the text holds changes not yet saved.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 100, 0), 1.5));
    painter.setBrush(kChangedColor);
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

void CodeEditor::markSaved()
{
    m_replacedSinceSave = false;
    for (int line = markerFindNext(0, 1 << ChangedMarker); line >= 0;
         line = markerFindNext(line + 1, 1 << ChangedMarker)) {
        removeMarker(line, ChangedMarker);
        if (!(markersAtLine(line) & (1u << SavedMarker)))
            markerAdd(line, SavedMarker);
    }
    emit saved();
}

void CodeEditor::toggleBookmark(int n)
{
    // Drawn on first use: a bookmark shows its digit, as Ctrl+digit jumps to it.
    if (!(m_bookmarkDrawn & (1u << n))) {
        markerDefine(bookmarkImage(n), n);
        m_bookmarkDrawn |= 1u << n;
    }
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const bool here = markersAtLine(line) & (1u << n);
    markerDeleteAll(n);
    if (!here)
        markerAdd(line, n);
}

bool CodeEditor::caretLineInView() const
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    const long row = SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    return row >= first && row < first + SendScintilla(SCI_LINESONSCREEN);
}

void CodeEditor::showCaretLineWithNote()
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
    // Rows count the notes' lines too.
    const long row = SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long lastRow = row + SendScintilla(SCI_ANNOTATIONGETLINES, static_cast<unsigned long>(line));
    const long rows = std::max(1L, long(SendScintilla(SCI_LINESONSCREEN)));
    long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    if (lastRow >= first + rows)
        first = lastRow - rows + 1;
    first = std::min(first, row);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
}

void CodeEditor::gotoBookmark(int n)
{
    const int line = markerFindNext(0, 1 << n);
    if (line < 0)
        return;
    setCursorPosition(line, 0);
    ensureLineVisible(line);
}

template <typename Fn> void CodeEditor::forEachSelectedLine(Fn fn)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    if (hasSelectedText()) {
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // A selection that ends at the start of a line leaves that line alone.
        if (indexTo == 0 && lineTo > lineFrom)
            --lineTo;
    } else {
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    }
    ChangeBatch batch(*this);
    beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line)
        fn(line);
    endUndoAction();
}

void CodeEditor::indentBlock()
{
    forEachSelectedLine([this](int line) { indent(line); });
}

void CodeEditor::unindentBlock()
{
    forEachSelectedLine([this](int line) { unindent(line); });
}
