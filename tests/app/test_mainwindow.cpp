/*
 * Drives the editor's main window through its own slots, widgets and events, against a small game
 * folder built on disk, and checks what ends up in the files, in the editor and in the lists. Qt
 * Test calls init() before a test function, and again for a data row, so tests start from fresh
 * campaigns and can run in any order. Most tests then set up scripted prompts, construct the
 * window, open a campaign with openCampaign() and act on it. Answers to questions have to be
 * queued before the action that asks them; the texts of questions and errors are read back
 * afterwards.
 */
#include "app/apptexts.h"
#include "app/mainwindow.h"
#include "app/missionseditor.h"
#include "app/toolkittexts.h"
#include "campaigns/chooser.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "platform.h"
#include "scriptedprompts.h"
#include "testhelpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole run. The tests leave their changed files in it,
    // because init() moves on to a new game folder inside it, and the destructor removes
    // everything at the end.
    QTemporaryDir m_dir;
    // Ends with a slash, which the helpers below and the "none.lua" path in iconSizes() rely on
    // when they append to it.
    QString m_game;
    // The result has no trailing slash, so callers add "/BriefingRoom" themselves, and it can be
    // compared directly with CampaignDir.
    QString campaign(const QString &name) const { return m_game + "Data/Campaigns/" + name; }
    // Gives a path whether or not the script exists: for Alpha and M02 it names a file that init()
    // does not create, and several tests put something there themselves.
    QString mission(const QString &camp, const QString &m) const
    {
        return campaign(camp) + "/BriefingRoom/" + m + "/Mission.lua";
    }

    // Typing starts at the very beginning, so the text lands in front of what was loaded: "yes"
    // typed into "-- zero" gives "yes-- zero". Real key events are used so that the edit goes
    // through the editor as a user's would and sets its modified flag.
    void typeInEditor(TForm1 &form, const QString &text)
    {
        form.SynEdit1->setCursorPosition(0, 0);
        QTest::keyClicks(form.SynEdit1, text);
    }

    // Puts a pipe, a link to a device, a folder or a socket at path (which must not exist).
    static void makeNotAFile(const QString &kind, const QString &path)
    {
        // A folder works on every platform, so it is handled before the Windows skip. QVERIFY,
        // QCOMPARE and QSKIP return only from this helper, not from the test that called it;
        // callers therefore check for a failure and for the path's existence before going on.
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
            return;
        }
#ifdef Q_OS_WIN
        QSKIP("Windows puts no pipe, device or socket among a folder's files.");
#else
        const QByteArray local = QFile::encodeName(path);
        if (kind == "pipe") {
            QCOMPARE(mkfifo(local.constData(), 0600), 0);
        } else if (kind == "device link") {
            // /dev/zero exists and can be read without end, so code that follows the link and
            // reads until the end of the file would not finish.
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // A socket address holds only a short path, and temporary folders can have long ones.
            // A path relative to the working folder is often shorter, and bind() resolves it from
            // there.
            const QByteArray relative = QFile::encodeName(QDir::current().relativeFilePath(path));
            // Equal length is refused as well, because the terminating zero needs the last byte of
            // the array.
            if (relative.size() >= int(sizeof address.sun_path))
                QSKIP("The socket's path is too long for this system.");
            qstrncpy(address.sun_path, relative.constData(), sizeof address.sun_path);
            // It is bind() that creates the entry in the folder. Closing the descriptor afterwards
            // leaves that entry in place, so the test finds a socket nobody listens on.
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ::close(fd);
        }
#endif
    }

#ifndef Q_OS_WIN
    // The kind of thing at path, a link not followed, and where a link points.
    static QString whatIsAt(const QString &path)
    {
        // lstat() describes the link itself, where stat() would describe its target. That lets the
        // caller see a link that was replaced by a regular file.
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return QStringLiteral("nothing");
        // Only the type bits are kept, in octal, followed by the link's target, which is empty for
        // anything but a link. A link to /dev/zero reads "120000 /dev/zero", so both a changed
        // kind and a changed target show up as a different string.
        return QString::number(status.st_mode & S_IFMT, 8) + QLatin1Char(' ') + QFileInfo(path).symLinkTarget();
    }
#endif

private slots:
    // Alpha holds the three cases the tests select by row: M00 (row 0) with CR LF line ends, M01
    // (row 1) with LF only, and M02 (row 2) without a script. Changing the names, bytes or order
    // here breaks expectations in many tests.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The current time in milliseconds gives the folder its name, which separates this test's
        // files from those of earlier tests under the same temporary folder.
        m_game = m_dir.path() + "/game" + QString::number(QDateTime::currentMSecsSinceEpoch()) + "/";
        writeRaw(mission("Alpha", "M00"), "-- zero\r\n");
        writeRaw(mission("Alpha", "M01"), "-- one\nx = 1\n");
        QVERIFY(QDir().mkpath(campaign("Alpha") + "/BriefingRoom/M02"));
        // A hidden folder and two loose files sit beside the missions. Tests that expect exactly
        // M00, M01 and M02 thereby also check that these are left out of the list.
        QVERIFY(makeHiddenFolder(campaign("Alpha") + "/BriefingRoom/.hidden"));
        writeRaw(campaign("Alpha") + "/BriefingRoom/Missions.lua", "x");
        writeRaw(campaign("Alpha") + "/BriefingRoom/brakdanych.png", "x");
        // Empty gets no BriefingRoom folder at all, so opening it covers both the missing folder
        // and the empty mission list.
        QVERIFY(QDir().mkpath(campaign("Empty")));
        writeRaw(mission("Beta", "M00"), "-- beta\r\n");
        // A plain file among the campaign folders; the chooser's list must not show it.
        writeRaw(m_game + "Data/Campaigns/readme.txt", "not a campaign");
    }

    void startState()
    {
        // Declared before the window, here and in the other tests, so that it is destroyed after
        // it and is still there for anything the window does while being torn down.
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        QCOMPARE(form.windowTitle(), QString("Kestrava - Grimwake - Edytor Kampanii v 0.5 - 2018"));
        // The list's type is spelled out because the widgets have different classes, from which
        // the compiler could not deduce a common pointer type. The message carries the object
        // name, which tells the failing widget in a loop.
        for (QWidget *w : std::initializer_list<QWidget *>{form.ToolButton1, form.ToolButton9, form.ToolButton4})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        for (QWidget *w : std::initializer_list<QWidget *>{form.ToolButton5, form.ToolButton6, form.ToolButton8,
                                                           form.ToolButton13, form.ToolButton18, form.ToolBar2,
                                                           form.ToolBar3, form.ListBox1, form.SynEdit1})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!form.ToolButton12->isEnabled());
        QVERIFY(!form.ToolButton17->isEnabled());
        QVERIFY(form.CampaignDir.isEmpty());
        QVERIFY(form.MissionDir.isEmpty());
        QCOMPARE(form.Timer1->interval(), 1000);
        QVERIFY(form.Timer1->isActive());
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        // Only buttons with a text are held to having an icon. A button without text passes either
        // way.
        for (QToolButton *b : form.ToolBar1->findChildren<QToolButton *>())
            QVERIFY2(!b->icon().isNull() || b->text().isEmpty(), qPrintable(b->objectName()));
        // The icon-only buttons are named by their hints for screen readers.
        QCOMPARE(form.ToolButton12->accessibleName(), QString("Zapisz zmiany w pliku"));
        QCOMPARE(form.ToolButton17->accessibleName(), QString("Odśwież listę misji"));
    }

    // Right after start-up the status bar shows nothing; the encoding of a script comes with the
    // first one loaded. Unsaved edits mark the editor's tab, whose text and the caption stay.
    void statusBarAndTabFollowTheScript()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        // Collects the texts of the buttons that would be visible if the status bar were.
        // isVisibleTo() is needed because this test never shows the window, and plain isVisible()
        // would be false for everything.
        auto shownInStatusBar = [&] {
            QStringList shown;
            for (QWidget *w : form.statusBar()->findChildren<QWidget *>()) {
                const auto *button = qobject_cast<QToolButton *>(w);
                if (w->isVisibleTo(form.statusBar()) && button)
                    shown << button->text();
            }
            return shown;
        };
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        QCOMPARE(shownInStatusBar(), QStringList());
        const int tab = form.PageControl1->indexOf(form.TabSheet1);
        QVERIFY(form.PageControl1->tabIcon(tab).isNull());

        openCampaign(form, prompts, "Alpha");
        QCOMPARE(shownInStatusBar(), QStringList({"UTF-8"}));
        QVERIFY(form.PageControl1->tabIcon(tab).isNull());

        typeInEditor(form, "x");
        QVERIFY(!form.PageControl1->tabIcon(tab).isNull());
        QCOMPARE(form.PageControl1->tabText(tab), QString("Mission.lua"));
        QCOMPARE(form.windowTitle(), QString("Kestrava - Grimwake - Edytor Kampanii v 0.5 - 2018"));
        form.ToolButton12Click();
        QVERIFY(form.PageControl1->tabIcon(tab).isNull());

        // Edits dropped on a change of mission take the mark with them.
        typeInEditor(form, "y");
        QVERIFY(!form.PageControl1->tabIcon(tab).isNull());
        // The answer must wait in the queue before the click. SelectMission() together with
        // ListBox1Click() stands for a user's click on an entry: the first moves the selection,
        // the second does what the click does.
        prompts.answers.enqueue(Prompts::Answer::No);
        form.SelectMission(1);
        form.ListBox1Click();
        QVERIFY(form.PageControl1->tabIcon(tab).isNull());
        QCOMPARE(form.PageControl1->tabText(tab), QString("Mission.lua"));

        // A campaign without missions leaves no script to name the encoding of.
        openCampaign(form, prompts, "Empty");
        // Alpha's "UTF-8" must be gone again, so the indicator has to be hidden on a campaign
        // without missions and not just left at its last text.
        QCOMPARE(shownInStatusBar(), QStringList());
    }

    void iconSizes()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        form.show();
        // The 35-pixel bar draws its icons at 32 x 32: the toolkit shrinks an icon to the button it is in.
        for (const QToolButton *b : {form.ToolButton12, form.ToolButton17}) {
            QCOMPARE(b->iconSize(), QSize(32, 32));
            // The frame takes room on both sides of the icon. With a frame of 1 pixel, for
            // example, the button has to be at least 34 pixels wide to leave the 32 the icon
            // needs.
            const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            QVERIFY2(b->width() - 2 * frame >= 32, qPrintable(b->objectName()));
        }
        QCOMPARE(form.ToolBar2->width(), 35);
        QCOMPARE(form.PopupMenu1->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, form.PopupMenu1), 32);

        // In the Missions.lua editor "Zapisz" has an icon as large as "Wyjscie".
        TForm3 editor(m_game + "none.lua");
        QCOMPARE(editor.ToolButton2->iconSize(), QSize(48, 48));
        // actualSize() can give less than the size asked for but not more, so equality proves that
        // the icon really has a 48-pixel picture, where iconSize() alone would only prove the
        // setting.
        QCOMPARE(editor.ToolButton2->icon().actualSize(QSize(48, 48)), QSize(48, 48));
        QCOMPARE(editor.ToolButton4->icon().actualSize(QSize(48, 48)), QSize(48, 48));
    }

    void toolkitSpeaksPolish()
    {
        QVERIFY(installPolishToolkitTexts(*qApp));
        // Built after the texts are installed, because a button box takes its standard labels when
        // the buttons are created.
        const QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QString("&Tak"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text(), QString("&Nie"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Anuluj"));
    }

    // The message boxes themselves: Esc and the close box decide nothing, on both questions
    // whose Nie would throw something away.
    void questionBoxEscapeDecidesNothing_data()
    {
        QTest::addColumn<bool>("later");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        const int yes = int(Prompts::Answer::Yes);
        const int no = int(Prompts::Answer::No);
        const int cancel = int(Prompts::Answer::Cancel);
        // Two kinds of box times five ways to end them make ten rows. "action" is either one of
        // the words escape, close and enter, or else the exact label of the button to click. The
        // Enter rows also pin Tak as the default button.
        for (bool later : {false, true}) {
            const char *kind = later ? "Później" : "Anuluj";
            QTest::addRow("%s: Esc", kind) << later << "escape" << cancel;
            QTest::addRow("%s: close box", kind) << later << "close" << cancel;
            QTest::addRow("%s: Tak", kind) << later << "&Tak" << yes;
            QTest::addRow("%s: Nie", kind) << later << "&Nie" << no;
            QTest::addRow("%s: Enter", kind) << later << "enter" << yes;
        }
    }

    void questionBoxEscapeDecidesNothing()
    {
        QFETCH(bool, later);
        QFETCH(QString, action);
        QFETCH(int, answer);
        QVERIFY(installPolishToolkitTexts(*qApp));
        // Leaves no scripted prompts installed, so that prompts() below brings up real message
        // boxes, which are the subject of this test.
        setPrompts(nullptr);
        QString title;
        QString text;
        QStringList buttons;
        // The question blocks in its own event loop until it is answered, so nothing after the
        // call can operate the box. The timer fires inside that loop and does the clicking.
        QTimer driver;
        driver.setInterval(10);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A tick can come before the box is up. It then does nothing, and the timer tries
            // again 10 ms later.
            if (!box)
                return;
            // Stopped before anything is done to the box, so that no later tick records the
            // buttons twice or acts again. It also serves as proof, checked below, that the box
            // was found at all.
            driver.stop();
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton *button : box->buttons())
                buttons << button->text();
            if (action == "escape") {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (action == "enter") {
                QTest::keyClick(box, Qt::Key_Return);
            } else if (action == "close") {
                box->close();
            } else {
                // For the remaining rows the action is a label. It includes the "&" of the
                // shortcut key, because text() returns it.
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == action)
                        button->click();
                }
            }
        });
        driver.start();
        // The driver must be running by now: this call returns only once the box has been closed.
        const Prompts::Answer got = later ? prompts().askYesNoLater("Pytanie?", promptTitle("M03"))
                                          : prompts().askYesNoCancel("Pytanie?", promptTitle("M03"));
        QVERIFY(!driver.isActive());
        QCOMPARE(int(got), answer);
        QCOMPARE(title, QString("Edytor Kampanii - M03"));
        QCOMPARE(text, QString("Pytanie?"));
        // Button order depends on the platform's style, so the labels are sorted before comparing.
        // "&" sorts before letters, which puts Nie and Tak ahead of the third button.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Nie", "&Tak", later ? "Później" : "Anuluj"}));
    }

    // Później looks like Tak and Nie beside it: an icon of its own where the style gives the
    // buttons icons (as desktops do), none where it gives them none.
    void laterButtonHasAnIconLikeItsNeighbours_data()
    {
        QTest::addColumn<bool>("styleIcons");
        QTest::newRow("style with button icons") << true;
        QTest::newRow("style without") << false;
    }

    void laterButtonHasAnIconLikeItsNeighbours()
    {
        QFETCH(bool, styleIcons);
        // Overrides one style hint and passes the others on to Fusion. That makes both cases
        // testable on any desktop, whatever its own style says about icons on dialog buttons.
        class ButtonIconsStyle : public QProxyStyle
        {
        public:
            // The proxy takes ownership of the base style made here, so nothing else has to delete
            // it.
            explicit ButtonIconsStyle(bool icons) : QProxyStyle(QStyleFactory::create("fusion")), m_icons(icons) {}
            int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returned) const override
            {
                if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                    return m_icons;
                return QProxyStyle::styleHint(hint, option, widget, returned);
            }

        private:
            bool m_icons;
        };
        // The name is copied because setStyle() deletes the style that was in use; a pointer to it
        // could not be used for restoring.
        const QString styleName = QApplication::style()->name();
        QApplication::setStyle(new ButtonIconsStyle(styleIcons));
        // A failed check returns from the function at once. The guard puts the old style back on
        // that way out too, so later tests do not run with this one.
        const auto restore = qScopeGuard([styleName] { QApplication::setStyle(styleName); });
        QVERIFY(installPolishToolkitTexts(*qApp));
        setPrompts(nullptr);
        // A map keeps its keys sorted, so the comparison of labels below does not depend on the
        // order in which the style arranges the buttons.
        QMap<QString, QIcon> icons;
        QTimer driver;
        driver.setInterval(10);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            driver.stop();
            for (QAbstractButton *button : box->buttons())
                icons.insert(button->text(), button->icon());
            // The icons are copied first, since Escape closes the box and its buttons go with it.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        driver.start();
        QCOMPARE(prompts().askYesNoLater("Pytanie?", promptTitle("M03")), Prompts::Answer::Cancel);
        QCOMPARE(icons.keys(), QStringList({"&Nie", "&Tak", "Później"}));
        // One expression covers both rows: with styleIcons true each icon must be non-null, with
        // false each must be null.
        for (const QString &button : icons.keys())
            QVERIFY2(icons.value(button).isNull() != styleIcons, qPrintable(button));
        if (styleIcons) {
            QCOMPARE(icons.value("Później").availableSizes(), QList<QSize>{QSize(16, 16)});
            // Different cache keys show that the button did not simply borrow the icon of Nie.
            QVERIFY(icons.value("Później").cacheKey() != icons.value("&Nie").cacheKey());
        }
    }

    void statusBarShowsHints()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        form.show();
        // The events are sent directly, so the result does not depend on where the mouse pointer
        // happens to be during the run.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(form.ToolButton1, &enter);
        QCOMPARE(form.statusBar()->currentMessage(), QString("Wczytaj wybraną kampanię"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form.ToolButton1, &leave);
        QCOMPARE(form.statusBar()->currentMessage(), QString());
        QCOMPARE(form.ToolButton5->toolTip(), QString("Utwórz plik zadania Mission.lua przy pomocy kreatora zadań."));
    }

    void hintLeavesAfterTheChooser_data()
    {
        QTest::addColumn<QString>("control");
        // The rows hold object names, which the test looks up with findChild(); renaming a widget
        // breaks the lookup, and the check on the pointer reports it.
        QTest::newRow("editor") << "SynEdit1";
        QTest::newRow("mission list") << "ListBox1";
    }

    void hintLeavesAfterTheChooser()
    {
        QFETCH(QString, control);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        form.show();
        // After the chooser closes, the toolkit enters "Kampanie" again, where the mouse was when the
        // chooser opened, and then the control really under the mouse, without leaving "Kampanie".
        openCampaign(form, prompts, "Alpha");
        QEvent enterButton(QEvent::Enter);
        QApplication::sendEvent(form.ToolButton1, &enterButton);
        QCOMPARE(form.statusBar()->currentMessage(), QString("Wczytaj wybraną kampanię"));
        auto *target = form.findChild<QAbstractScrollArea *>(control);
        QVERIFY(target);
        // In a scroll area the mouse is really over the viewport, which fills the inside of the
        // outer widget. Both are entered, outer first, and the button is deliberately sent no
        // Leave event: the entered widget alone has to make the hint go.
        for (QWidget *w : {static_cast<QWidget *>(target), target->viewport()}) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(w, &enter);
        }
        QCOMPARE(form.statusBar()->currentMessage(), QString());
    }

    void opensCampaignWithMissions()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(form.CampaignDir, campaign("Alpha"));
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M01", "M02"}));
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- zero\r\n"));
        // MissionDir ends with a slash, while CampaignDir above does not. Code that joins paths
        // from them has to respect the difference.
        QCOMPARE(form.MissionDir, campaign("Alpha") + "/BriefingRoom/M00/");
        // Does the timer's work at once, where waiting for a real tick would take up to its
        // interval of 1000 ms.
        form.Timer1Timer();
        for (QWidget *w : std::initializer_list<QWidget *>{form.ToolButton5, form.ToolButton6, form.ToolButton8,
                                                           form.ToolButton13, form.ToolButton18, form.ToolButton12,
                                                           form.ToolButton17, form.ToolBar3, form.ListBox1, form.SynEdit1})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(prompts.shown.isEmpty());
    }

    void opensCampaignWithoutMissions()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Empty");
        // init() made no such folder, so it was created by opening the campaign.
        QVERIFY(QFileInfo(campaign("Empty") + "/BriefingRoom").isDir());
        QCOMPARE(form.ListBox1->count(), 0);
        QVERIFY(form.ToolButton6->isEnabled());
        QVERIFY(form.ToolButton13->isEnabled());
        // The editor is disabled without a mission. The key goes to it all the same, and the flag
        // checked below shows that it changed nothing.
        typeInEditor(form, "x");
        form.Timer1Timer();
        for (QWidget *w : std::initializer_list<QWidget *>{form.ToolButton5, form.ToolButton12, form.ToolButton17,
                                                           form.SynEdit1})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!form.SynEdit1->modifiedFlag());
        QVERIFY(form.ToolButton6->isEnabled());
    }

    // Nothing of the previous campaign's mission outlives it, not even until the next timer tick:
    // a change to its script on disk no longer comes into the editor of the new campaign.
    void campaignWithoutMissionsDropsThePreviousMission()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(form.MissionDir, campaign("Alpha") + "/BriefingRoom/M00/");
        openCampaign(form, prompts, "Empty");
        QCOMPARE(form.CampaignDir, campaign("Empty"));
        QVERIFY(form.MissionDir.isEmpty());
        writeRaw(mission("Alpha", "M00"), "-- changed by another program\r\n");
        // Becoming the active window is the moment at which the window looks for changes made on
        // disk. Sending the event triggers that check without needing a window manager.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activate);
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray());
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        // "Historia pliku" has no file to show.
        form.MenuItem4Click();
        QVERIFY(prompts.dialogs.isEmpty());
        QVERIFY(prompts.shown.isEmpty());
    }

    void chooserListsCampaignsAndFollowsSelection()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        QStringList listed;
        bool enabledBefore = true, enabledAfter = false;
        // The queued function runs in place of the dialog's own event loop. It operates the
        // chooser, and what it returns counts as the dialog's result.
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            auto &chooser = static_cast<TForm2 &>(dialog);
            listed = entries(chooser.ListBox1);
            enabledBefore = chooser.BitBtn1->isEnabled();
            // Row 1 is Beta, and selecting it must be enough to enable the button.
            chooser.ListBox1->setCurrentRow(1);
            enabledAfter = chooser.BitBtn1->isEnabled();
            chooser.BitBtn2->click();
            return chooser.result();
        });
        form.ToolButton1Click();
        QCOMPARE(listed, QStringList({"Alpha", "Beta", "Empty"}));
        QVERIFY(!enabledBefore);
        QVERIFY(enabledAfter);
        // The choice is still remembered after Cancel, so a caller has to go by the dialog's
        // result and not by whether SelectedCampaign is filled.
        QCOMPARE(form.Form2->SelectedCampaign, QString("Beta"));
        // Cancel leaves the main window as it was.
        QVERIFY(form.CampaignDir.isEmpty());
        QVERIFY(!form.ListBox1->isEnabled());

        // Shown again: fresh list, nothing selected, fields emptied.
        form.Form2->LabeledEdit1->setText("left over");
        // The checks happen inside the function, because the chooser resets itself as it is being
        // shown; looking at it before the click would find the old contents.
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            auto &chooser = static_cast<TForm2 &>(dialog);
            enabledBefore = chooser.BitBtn1->isEnabled();
            listed = {chooser.LabeledEdit1->text()};
            return int(QDialog::Rejected);
        });
        form.ToolButton1Click();
        QVERIFY(!enabledBefore);
        QCOMPARE(listed, QStringList({""}));
    }

    void keyFilterOfNameFields()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        TForm2 &chooser = *form.Form2;
        chooser.PageControl1->setCurrentWidget(chooser.TabSheet2);
        for (QLineEdit *edit : {chooser.LabeledEdit1, chooser.LabeledEdit2}) {
            QTest::keyClicks(edit, "a?b:c\"d.e*/<>|\\f");
            QCOMPARE(edit->text(), QString("abc\"d.ef"));
        }
        // This field has no such filter but a length limit: ten characters are typed, ? and : are
        // accepted, and input stops after the sixth.
        QTest::keyClicks(chooser.Edit2, "a?b:cdefgh");
        QCOMPARE(chooser.Edit2->text(), QString("a?b:cd"));
    }

    void enterActsOnThePageInFront()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        prompts.dialogs.enqueue([&](QDialog &dialog) {
            auto &chooser = static_cast<TForm2 &>(dialog);
            // Shown by hand because the function replaces the dialog's normal run; key presses and
            // focus should meet a visible window.
            chooser.show();
            chooser.PageControl1->setCurrentWidget(chooser.TabSheet2);
            chooser.LabeledEdit1->setText("Nowa");
            // With the second page in front, Enter must create the campaign and leave the chooser
            // usable, since the test goes on to the first page in the same dialog.
            QTest::keyClick(chooser.LabeledEdit1, Qt::Key_Return);
            chooser.PageControl1->setCurrentWidget(chooser.TabSheet1);
            // Looked up by name, because the campaign just created joins the list and may shift
            // the rows.
            const auto found = chooser.ListBox1->findItems("Beta", Qt::MatchExactly);
            chooser.ListBox1->setCurrentItem(found.first());
            QTest::keyClick(chooser.ListBox1, Qt::Key_Return);
            return chooser.result();
        });
        form.ToolButton1Click();
        QVERIFY(QFileInfo(campaign("Nowa") + "/info.ini").isFile());
        QCOMPARE(form.CampaignDir, campaign("Beta"));
        QVERIFY(prompts.shown.isEmpty());
    }

    void changeOfMissionAsks()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");

        // Yes: the text goes into M00, then M01 is shown.
        typeInEditor(form, "yes");
        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.SelectMission(1);
        form.ListBox1Click();
        QCOMPARE(prompts.shown, QStringList({EditorTexts::FileSaveQuestion.arg("Mission.lua")}));
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("yes-- zero\r\n"));
        // M01 keeps its LF line ends in the editor: loading alone converts nothing. The conversion
        // to CR LF comes with a save, as missingScriptIsCreatedOnSave() shows.
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- one\nx = 1\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());

        // No: the edits are dropped and M00 is shown with the flag clear.
        typeInEditor(form, "no");
        prompts.answers.enqueue(Prompts::Answer::No);
        form.SelectMission(0);
        form.ListBox1Click();
        QCOMPARE(readFileBytes(mission("Alpha", "M01")), QByteArray("-- one\nx = 1\n"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("yes-- zero\r\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());

        // Without edits a click on the selected entry reloads it from disk.
        writeRaw(mission("Alpha", "M00"), "changed outside\r\n");
        form.ListBox1Click();
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("changed outside\r\n"));
        // Two questions for the two changes with edits; the reload just above asked nothing.
        QCOMPARE(prompts.shown.size(), 2);
    }

    void missingScriptIsCreatedOnSave()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(2);
        form.ListBox1Click();
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray());
        QCOMPARE(form.MissionDir, campaign("Alpha") + "/BriefingRoom/M02/");
        typeInEditor(form, "a");
        QTest::keyClick(form.SynEdit1, Qt::Key_Return);
        QTest::keyClicks(form.SynEdit1, "b");
        form.ToolButton12Click();
        // Only one line end was typed, between a and b. The save writes it as CR LF and adds
        // another after the last line.
        QCOMPARE(readFileBytes(mission("Alpha", "M02")), QByteArray("a\r\nb\r\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());

        // A file with LF line ends and no last line end comes back with CR LF.
        form.SelectMission(1);
        form.ListBox1Click();
        // There are no edits at this point, yet the save still writes the file; otherwise its LF
        // line ends would remain.
        form.ToolButton12Click();
        QCOMPARE(readFileBytes(mission("Alpha", "M01")), QByteArray("-- one\r\nx = 1\r\n"));
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(prompts.errors.isEmpty());
    }

    void saveWithoutSelectionWritesNothing()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        typeInEditor(form, "z");
        // Row -1 clears the selection while the edits stay in the editor, so the save has no
        // mission to write to. The expected outcome is a cleared flag and an untouched M00.
        form.SelectMission(-1);
        form.ToolButton12Click();
        QVERIFY(!form.SynEdit1->modifiedFlag());
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("-- zero\r\n"));
    }

    void refresh()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(2);
        form.ListBox1Click();

        typeInEditor(form, "unsaved");
        // A01 sorts before the other missions. After a successful refresh it becomes the first
        // entry, which shows both that the list was read again and that the selection went to the
        // top.
        QVERIFY(QDir().mkpath(campaign("Alpha") + "/BriefingRoom/A01"));
        form.ToolButton17Click();
        QCOMPARE(prompts.shown, QStringList({AppTexts::RefreshRefused}));
        QCOMPARE(entries(form.ListBox1), QStringList({"M00", "M01", "M02"}));
        QCOMPARE(form.SelectedMission(), QString("M02"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("unsaved"));

        // Clears the flag without saving, so the refresh is allowed while M02 still has no script
        // on disk.
        form.SynEdit1->setModifiedFlag(false);
        form.ToolButton17Click();
        QCOMPARE(entries(form.ListBox1), QStringList({"A01", "M00", "M01", "M02"}));
        QCOMPARE(form.SelectedMission(), QString("A01"));

        // All missions removed outside the program: an empty list and no error.
        QVERIFY(QDir(campaign("Alpha") + "/BriefingRoom").removeRecursively());
        form.ToolButton17Click();
        QCOMPARE(form.ListBox1->count(), 0);
        QVERIFY(form.SelectedMission().isEmpty());
        QVERIFY(prompts.errors.isEmpty());
    }

    void failedSaveKeepsTheEdits()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(2);
        form.ListBox1Click();
        // A folder where M02's Mission.lua should go: every write fails, also for root.
        QVERIFY(QDir().mkpath(mission("Alpha", "M02")));
        typeInEditor(form, "precious");

        // The test saves in three ways: by the button, through the question on a change of
        // mission, and through the question on closing. Each must add exactly one error and keep
        // the edits, hence the counts of 1, 2 and 3.
        form.ToolButton12Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(form.SynEdit1->modifiedFlag());

        // The save before a change of mission fails: the list goes back to M02 and
        // M01 is not loaded.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.SelectMission(1);
        form.ListBox1Click();
        QCOMPARE(prompts.errors.size(), 2);
        QCOMPARE(form.SelectedMission(), QString("M02"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("precious"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(form.MissionDir, campaign("Alpha") + "/BriefingRoom/M02/");
        // The obstacle must still be a folder: a failing save may not remove it to make room for
        // the file.
        QVERIFY(QFileInfo(mission("Alpha", "M02")).isDir());
        QCOMPARE(readFileBytes(mission("Alpha", "M01")), QByteArray("-- one\nx = 1\n"));

        // Yes to the question on closing, and the save fails: the window stays open with the edits.
        form.show();
        prompts.answers.enqueue(Prompts::Answer::Yes);
        // close() returns false when the window refuses to close, which is how a failed save has
        // to stop it.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(prompts.errors.size(), 3);
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("precious"));
        QVERIFY(form.SynEdit1->modifiedFlag());
    }

    void closingAsksAboutUnsavedEdits()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        form.show();
        openCampaign(form, prompts, "Alpha");
        typeInEditor(form, "edit ");

        prompts.answers.enqueue(Prompts::Answer::Cancel);
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(prompts.shown, QStringList({EditorTexts::FileSaveQuestion.arg("Mission.lua")}));
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("-- zero\r\n"));

        prompts.answers.enqueue(Prompts::Answer::No);
        // No closes the window without writing, but the edits stay in the editor object. That is
        // why the same window, shown again below, asks once more and can save the "edit " typed at
        // the start.
        QVERIFY(form.close());
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("-- zero\r\n"));

        form.show();
        prompts.answers.enqueue(Prompts::Answer::Yes);
        form.ToolButton4->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("edit -- zero\r\n"));

        // Without edits, no question.
        form.show();
        prompts.shown.clear();
        QVERIFY(form.close());
        QVERIFY(prompts.shown.isEmpty());
    }

    void openingAnotherCampaignAsksFirst()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        typeInEditor(form, "kept ");
        // The question is about Alpha's script, so the save has to go to Alpha before CampaignDir
        // and MissionDir move to Beta. The check of Alpha's M00 below would catch the wrong order.
        prompts.answers.enqueue(Prompts::Answer::Yes);
        openCampaign(form, prompts, "Beta");
        QCOMPARE(prompts.shown, QStringList({EditorTexts::FileSaveQuestion.arg("Mission.lua")}));
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("kept -- zero\r\n"));
        QCOMPARE(form.CampaignDir, campaign("Beta"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- beta\r\n"));

        typeInEditor(form, "dropped ");
        prompts.answers.enqueue(Prompts::Answer::No);
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(readFileBytes(mission("Beta", "M00")), QByteArray("-- beta\r\n"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("kept -- zero\r\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());
    }

    // A guest of the window opens missions through it and learns whether that happened; it
    // hears of every campaign opened while it lives.
    void guestsOpenMissionsThroughTheHost()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        // Calls go through the interface from here on, which keeps the test to what a guest can
        // use.
        MissionHost &host = form;
        // Held by a smart pointer so that the guest can be destroyed in the middle of the test,
        // while the window and the counter live on.
        auto guest = std::make_unique<QObject>();
        int opened = 0;
        host.followCampaign(guest.get(), [&opened] { ++opened; });
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(opened, 1);
        QCOMPARE(host.campaignFolder(), campaign("Alpha"));
        QCOMPARE(host.missions(), QStringList({"M00", "M01", "M02"}));
        QCOMPARE(host.editedMission(), QString("M00"));

        // An unknown mission is refused with false, and the editor keeps what it had.
        QVERIFY(!host.openMission("M09", 1));
        QCOMPARE(host.editedMission(), QString("M00"));
        // Named as the game's platform names folders: letters compared without regard to case.
        QVERIFY(host.openMission("m01", 2));
        QCOMPARE(host.editedMission(), QString("M01"));
        QCOMPARE(host.SelectedMission(), QString("M01"));
        int line = -1, index = -1;
        form.SynEdit1->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);

        // Anuluj on the question about the edits: the editor stays, and the guest is told so.
        typeInEditor(form, "edit ");
        prompts.answers.enqueue(Prompts::Answer::Cancel);
        QVERIFY(!host.openMission("M00", 1));
        QCOMPARE(host.editedMission(), QString("M01"));
        QCOMPARE(host.SelectedMission(), QString("M01"));
        // The mission in the editor is there already: nothing is asked, its edits stay.
        QVERIFY(host.openMission("M01", 1));
        QCOMPARE(prompts.shown, QStringList{EditorTexts::FileSaveQuestion.arg("Mission.lua")});
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("edit -- one\nx = 1\n"));
        QVERIFY(form.SynEdit1->modifiedFlag());

        prompts.answers.enqueue(Prompts::Answer::No);
        openCampaign(form, prompts, "Beta");
        QCOMPARE(opened, 2);
        // Destroying the guest must end its subscription. Opening Alpha again then leaves the
        // counter at 2, where a surviving callback would make it 3.
        guest.reset();
        openCampaign(form, prompts, "Alpha");
        QCOMPARE(opened, 2);
    }

    void mouseClickOnListLoadsMission()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        form.show();
        // Item positions and mouse clicks are only dependable once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        openCampaign(form, prompts, "Alpha");
        const QRect rect = form.ListBox1->visualItemRect(form.ListBox1->item(1));
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, rect.center());
        // Retried for a while, because the load may come slightly after the click returns. The key
        // press that follows is checked at once.
        QTRY_COMPARE(form.SynEdit1->textBytes(), QByteArray("-- one\nx = 1\n"));
        QTest::keyClick(form.ListBox1, Qt::Key_Up);
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- zero\r\n"));

        // Ctrl+click on the selected entry, or a click below the entries, keeps it selected.
        const QRect first = form.ListBox1->visualItemRect(form.ListBox1->item(0));
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
        QCOMPARE(form.SelectedMission(), QString("M00"));
        // 200 pixels below the first entry is meant to be past the third and last one, in the
        // empty part of the list.
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, first.center() + QPoint(0, 200));
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QVERIFY(prompts.shown.isEmpty());
    }
    void rightClickNeverMovesTheSelection()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        openCampaign(form, prompts, "Alpha");
        typeInEditor(form, "edit ");

        // Through the window as the platform delivers it: the press opens the context menu
        // (as on X11), and the release goes to the menu, never to the list.
        const QPoint onM01 = form.ListBox1->viewport()->mapTo(
            &form, form.ListBox1->visualItemRect(form.ListBox1->item(1)).center());
        QTest::mousePress(form.windowHandle(), Qt::RightButton, {}, onM01);
        QTRY_VERIFY(form.PopupMenu1->isVisible());
        // Released just outside the menu's top left corner, so that the release picks no menu
        // item.
        QTest::mouseRelease(form.PopupMenu1->windowHandle(), Qt::RightButton, {}, QPoint(-5, -5));
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QTest::keyClick(form.PopupMenu1, Qt::Key_Escape);
        QTRY_VERIFY(!form.PopupMenu1->isVisible());
        QTest::mouseClick(form.windowHandle(), Qt::MiddleButton, {}, onM01);
        QCOMPARE(form.SelectedMission(), QString("M00"));

        // This is what a moved selection would damage: a save writes to the selected mission, so
        // the edits of M00 would land in M01. Both files are checked for that reason.
        form.ToolButton12Click();
        QCOMPARE(readFileBytes(mission("Alpha", "M00")), QByteArray("edit -- zero\r\n"));
        QCOMPARE(readFileBytes(mission("Alpha", "M01")), QByteArray("-- one\nx = 1\n"));

        // The keys still load what they select.
        form.ListBox1->setFocus();
        QTest::keyClick(form.ListBox1, Qt::Key_Down);
        QCOMPARE(form.SelectedMission(), QString("M01"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- one\nx = 1\n"));
        // End jumps to the last entry, M02. It has no script, so the change is recognised by
        // MissionDir.
        QTest::keyClick(form.ListBox1, Qt::Key_End);
        QCOMPARE(form.MissionDir, campaign("Alpha") + "/BriefingRoom/M02/");
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(prompts.errors.isEmpty());
    }

    void onlyRegularFilesAreScripts_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"pipe", "device link", "folder", "socket", "over 256 MiB"})
            QTest::newRow(kind) << QString(kind);
    }

    void onlyRegularFilesAreScripts()
    {
        QFETCH(QString, kind);
        const QString path = mission("Alpha", "M02");
        if (kind == "over 256 MiB") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // One byte over the limit: 268435456 + 1. The file is extended without writing any
            // data, and it is closed at the end of this block, before the window tries to load it.
            QVERIFY(big.resize(qint64(256) * 1024 * 1024 + 1));
        } else {
            makeNotAFile(kind, path);
            // A failure or a skip inside the helper has only left the helper. Without this return
            // the test would continue with nothing at the path and report misleading errors.
            if (QTest::currentTestFailed() || !QFileInfo::exists(path))
                return;
        }

        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(2);
        form.ListBox1Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains(kind == "over 256 MiB" ? "większy niż 256 MiB" : "nie jest zwykły plik"),
                 qPrintable(prompts.errors.first()));
        // After the refused load the list, the text and MissionDir must all agree on M00 again; if
        // only one of them moved, a later save could go to the wrong mission.
        QCOMPARE(form.SelectedMission(), QString("M00"));
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- zero\r\n"));
        QCOMPARE(form.MissionDir, campaign("Alpha") + "/BriefingRoom/M00/");
    }

    void savingOverWhatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"pipe", "device link", "socket"})
            QTest::newRow(kind) << QString(kind);
    }

    // Another program put something else in the script's place while it was edited.
    void savingOverWhatIsNotAFileIsRefused()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows puts no pipe, device or socket among a folder's files.");
#else
        QFETCH(QString, kind);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        typeInEditor(form, "a");
        const QString path = mission("Alpha", "M00");
        // The script has been loaded and edited, so it can go now; the helper needs the path to be
        // free.
        QVERIFY(QFile::remove(path));
        makeNotAFile(kind, path);
        if (QTest::currentTestFailed() || !QFileInfo::exists(path))
            return;
        // Taken before the save and compared afterwards: it would reveal a link replaced by a
        // regular file or pointed elsewhere.
        const QString before = whatIsAt(path);

        form.ToolButton12Click();
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("to nie jest zwykły plik"), qPrintable(prompts.errors.first()));
        // No question about overwriting either: what is not a regular file is refused outright.
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(whatIsAt(path), before);
        // QDir::System is needed for pipes and sockets to be listed at all. A single entry also
        // proves that the refused save left no temporary file behind.
        QCOMPARE(QDir(campaign("Alpha") + "/BriefingRoom/M00").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{"Mission.lua"});
        QVERIFY(form.SynEdit1->modifiedFlag());
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("a-- zero\r\n"));
#endif
    }

    void sameSizeAndTimeRewriteIsNoticed_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("new file renamed over it") << false;
        QTest::newRow("rewritten in place") << true;
    }

    // Archive tools and "touch -r" give a rewritten file its old modification time back;
    // with the same size only the node or its status-change time tells.
    void sameSizeAndTimeRewriteIsNoticed()
    {
        QFETCH(bool, inPlace);
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        const QString path = mission("Alpha", "M00");
        const QFileInfo loaded(path);
        // Read before any rewrite, so this is the time the script had when the window loaded it.
        // Every rewrite below sets it back to this value.
        const QDateTime modified = loaded.lastModified();
        auto rewrite = [&](const QByteArray &bytes) {
            if (inPlace) {
                // The system stamps file times from a clock that moves in ticks of a few
                // milliseconds: the rewrite comes a tick after the load, as any real one does.
                const QDateTime changed = QFileInfo(path).metadataChangeTime();
                // Waits until the clock is more than 20 ms past the last status change. An
                // in-place rewrite keeps the same node, so its status-change time is the only
                // thing left to differ, and it must not fall into the same tick.
                QTRY_VERIFY(QDateTime::currentDateTime() > changed.addMSecs(20));
                writeRaw(path, bytes);
            } else {
                writeRaw(path + ".new", bytes);
                // The rename puts a different node at the path, which can be told apart without
                // any wait.
                QVERIFY(renameOver(path + ".new", path));
            }
            QFile file(path);
            // A file has to be open before its time can be set; ReadWrite opens it without
            // truncating the bytes just written.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            file.close();
            const QFileInfo now(path);
            // Guards the test itself. If the size or the time differed, the window could notice
            // the change in the ordinary way and the test would prove nothing. The texts used
            // differ only in the case of letters to keep the length equal.
            QCOMPARE(now.size(), loaded.size());
            QCOMPARE(now.lastModified(), modified);
        };

        // Unedited: the new text is loaded when the window is active again.
        rewrite("-- ZERO\r\n");
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activate);
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- ZERO\r\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());

        // Edited: the save asks first, and No leaves the other program's text.
        typeInEditor(form, "a");
        rewrite("-- zerO\r\n");
        prompts.answers.enqueue(Prompts::Answer::No);
        form.ToolButton12Click();
        QCOMPARE(prompts.shown, QStringList{EditorTexts::ChangedOutsideQuestion.arg("Mission.lua")});
        QCOMPARE(readFileBytes(path), QByteArray("-- zerO\r\n"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QVERIFY(prompts.errors.isEmpty());
    }

    void fileChangedOutsideIsNotOverwrittenUnasked()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        const QString path = mission("Alpha", "M00");
        const QString question = EditorTexts::ChangedOutsideQuestion.arg("Mission.lua");

        // Touched by another program but the same bytes: saved without a question.
        QFile touched(path);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // A minute ahead, so the time differs from the loaded one for certain even on file systems
        // with coarse time stamps. The bytes stay the same, and so the save must compare contents
        // before it asks.
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touched.close();
        typeInEditor(form, "a");
        form.ToolButton12Click();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(readFileBytes(path), QByteArray("a-- zero\r\n"));

        // Changed, then deleted: No keeps the other program's work and the edits, Yes writes.
        for (bool deleted : {false, true}) {
            if (deleted)
                QVERIFY(QFile::remove(path));
            else
                writeRaw(path, "other program\r\n");
            typeInEditor(form, "b");
            prompts.answers.enqueue(Prompts::Answer::No);
            form.ToolButton12Click();
            QCOMPARE(prompts.shown, QStringList({question}));
            // After No the file must be as the other program left it: still there in the first
            // pass, and not created anew in the second.
            QCOMPARE(QFileInfo::exists(path), !deleted);
            QVERIFY(form.SynEdit1->modifiedFlag());

            // The change-of-mission question's save asks too; No leaves the list on M00.
            prompts.answers.enqueue(Prompts::Answer::Yes);
            prompts.answers.enqueue(Prompts::Answer::No);
            form.SelectMission(1);
            form.ListBox1Click();
            QCOMPARE(form.SelectedMission(), QString("M00"));
            QVERIFY(form.SynEdit1->modifiedFlag());

            // Closing asks too; No keeps the window open.
            prompts.answers.enqueue(Prompts::Answer::Yes);
            prompts.answers.enqueue(Prompts::Answer::No);
            QVERIFY(!form.close());
            // Only the question about the outside change is counted, once each for the save, the
            // change of mission and the closing. The save questions in the list are ignored.
            QCOMPARE(prompts.shown.count(question), 3);

            prompts.answers.enqueue(Prompts::Answer::Yes);
            form.ToolButton12Click();
            // Compared with fileBytes(), the form the editor gives for the file, rather than with
            // textBytes(), the text as it stands in the editor.
            QCOMPARE(readFileBytes(path), form.SynEdit1->fileBytes());
            QVERIFY(!form.SynEdit1->modifiedFlag());
            // Without this the exact comparison of the questions in the second pass would still
            // see those of the first.
            prompts.shown.clear();
        }
        QVERIFY(prompts.errors.isEmpty());
    }

    void followsChangesMadeOutside()
    {
        ScriptedPrompts prompts;
        TForm1 form(m_game);
        openCampaign(form, prompts, "Alpha");
        form.SelectMission(1);
        form.ListBox1Click();
        QEvent activate(QEvent::WindowActivate);

        // Without edits a changed script is reloaded when the window is active again.
        writeRaw(mission("Alpha", "M01"), "-- new\r\n");
        QCoreApplication::sendEvent(&form, &activate);
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("-- new\r\n"));
        QVERIFY(!form.SynEdit1->modifiedFlag());

        // With edits it is only told, once.
        typeInEditor(form, "mine ");
        writeRaw(mission("Alpha", "M01"), "-- newer\r\n");
        QCoreApplication::sendEvent(&form, &activate);
        QCOMPARE(form.statusBar()->currentMessage(), EditorTexts::ChangedOnDiskNotice.arg("Mission.lua"));
        // Clearing the message makes a repeated notice visible: were the second activation to tell
        // it again, the bar would not be empty.
        form.statusBar()->clearMessage();
        QCoreApplication::sendEvent(&form, &activate);
        QVERIFY(form.statusBar()->currentMessage().isEmpty());
        QCOMPARE(form.SynEdit1->textBytes(), QByteArray("mine -- new\r\n"));

        // Mission folders added, renamed or removed by another program show up in the list,
        // which stays on the mission in the editor.
        QVERIFY(QDir().mkpath(campaign("Alpha") + "/BriefingRoom/A05"));
        QVERIFY(QDir().rename(campaign("Alpha") + "/BriefingRoom/M02", campaign("Alpha") + "/BriefingRoom/M07"));
        // The list follows the folder by itself, without an activation event, but only once the
        // event loop has delivered the change; hence the retrying comparison here and below.
        QTRY_COMPARE(entries(form.ListBox1), QStringList({"A05", "M00", "M01", "M07"}));
        // A05 pushes M01 from row 1 to row 2, and its removal brings it back. The selection must
        // follow the name of the mission and not its row, and updating the list must neither ask
        // about the edits nor drop them.
        QCOMPARE(form.SelectedMission(), QString("M01"));
        QVERIFY(QDir(campaign("Alpha") + "/BriefingRoom/A05").removeRecursively());
        QTRY_COMPARE(entries(form.ListBox1), QStringList({"M00", "M01", "M07"}));
        QCOMPARE(form.SelectedMission(), QString("M01"));
        QVERIFY(form.SynEdit1->modifiedFlag());
        QVERIFY(prompts.shown.isEmpty());
    }
};

// Supplies main() with the QApplication that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
