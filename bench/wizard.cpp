// The mission wizard: writing scripts, reading them back, its preview, and new campaigns.
#include "benchcommon.h"

#include "app/scriptpreview.h"
#include "campaigns/scaffold.h"
#include "wizard/missionscript.h"
#include "wizard/readback.h"
#include "wizard/wizarddialog.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Walks a table as a read-back does: every key and value, the nested tables too.
qsizetype walkTable(lua_State *L, int index)
{
    // The index must count from the bottom of the stack: lua_next pushes a key and a value on each
    // step, so a relative index such as -1 would soon point at something else.
    qsizetype seen = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        size_t size = 0;
        // lua_tolstring turns a number into a string in place, and a key changed that way would
        // confuse lua_next, so the type is checked first.
        if (lua_type(L, -2) == LUA_TSTRING)
            seen += qsizetype(lua_tolstring(L, -2, &size) != nullptr);
        if (lua_istable(L, -1))
            seen += walkTable(L, lua_gettop(L));
        else if (lua_type(L, -1) == LUA_TSTRING)
            seen += qsizetype(lua_tolstring(L, -1, &size) != nullptr);
        else
            seen += qsizetype(lua_tonumber(L, -1) != 0 || lua_toboolean(L, -1));
        // Drops the value but leaves the key, from which lua_next finds the next entry.
        lua_pop(L, 1);
    }
    // A table {a = "x", b = 0} gives 4: two string keys, one string value, and the 0, which Lua
    // counts as true. A false value or a numeric key adds nothing.
    return seen;
}

// Lua calls walkMission with nothing but the state, so the sum reaches bareLoadMission through
// this variable.
qsizetype walked = 0;

int walkMission(lua_State *L)
{
    // Index 1 is the first argument of the script's call, and has to be a table for lua_next.
    walked += walkTable(L, 1);
    return 0;
}

} // namespace

qsizetype bareLoadMission(const QByteArray &script, int missionNumber)
{
    walked = 0;
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // Registered before the script runs, so that its calls to this global reach walkMission.
    lua_register(L, "AIM_AddMission", walkMission);
    // Running the chunk is what defines LoadMission. A script that does not load or run skips the
    // call below.
    if (luaL_loadbuffer(L, script.constData(), size_t(script.size()), "=Mission.lua") == 0 && lua_pcall(L, 0, 0, 0) == 0) {
        lua_getglobal(L, "LoadMission");
        lua_pushinteger(L, missionNumber);
        // The result is not looked at: after an error the sum holds whatever was walked until
        // then.
        lua_pcall(L, 1, 0, 0);
    }
    lua_close(L);
    return walked;
}

void wizardRows(BenchContext &context)
{
    {
        const MissionWizardValues values = fullValues();
        const QByteArray one = missionScriptBytes(values);
        // Split outside the timed part, so the floor pays only for appending the lines.
        const QList<QByteArray> lines = one.split('\n');
        // Both loops add to this sum and it is checked at the end, so their results are used.
        qsizetype total = 0;
        const auto times = inTurns(
            11, [] {},
            [&] {
                for (int i = 0; i < 10000; ++i)
                    total += missionScriptBytes(values).size();
            },
            [&] {
                for (int i = 0; i < 10000; ++i) {
                    QByteArray out;
                    for (const QByteArray &line : lines) {
                        out += line;
                        out += '\n';
                    }
                    total += out.size();
                }
            });
        row("generate 10,000", times);
        require(total > 0, "generate");
    }
    {
        // Reading back runs the script in the checker's fresh sandbox; the floor is a fresh bare
        // state per script that loads it, calls LoadMission and walks the table it gets.
        const MissionWizardValues values = fullValues();
        const QByteArray one = missionScriptBytes(values);
        qsizetype total = 0;
        const auto times = inTurns(
            11, [] {},
            [&] {
                for (int i = 0; i < 100; ++i)
                    total += readMissionScript(one, 3).ListBox1.size();
            },
            [&] {
                for (int i = 0; i < 100; ++i)
                    total += bareLoadMission(one, 3);
            });
        row("read back 100", times);
        require(total > 0, "read back");
    }
    {
        // One keystroke in a full form until the preview beside it shows the new script.
        TForm4 wizard(QStringLiteral("M01"));
        wizard.SetStartState();
        wizard.SetValues(fullValues());
        const QString written = context.dir + "/Mission.lua";
        // The file and the form start from the same values; the first difference comes from the
        // timed change.
        writeRaw(written, missionScriptBytes(fullValues()));
        attachScriptPreview(wizard, written);
        wizard.show();
        wizard.BitBtn5->click();
        settle();
        int money = 0;
        // The least: the same text set into a plain editor on screen, and painted.
        QsciScintilla plain;
        plain.resize(560, 629);
        plain.show();
        const QByteArray shown = missionScriptBytes(wizard.Values());
        const auto times = inTurns(
            11, [] {},
            [&] {
                // A spin box signals only a value that differs from its last one, so the counter
                // goes up with each run.
                wizard.SpinEdit4->setValue(++money);
                QApplication::processEvents(QEventLoop::AllEvents);
            },
            [&] {
                // The message reads up to a zero byte, which QByteArray keeps after its data.
                plain.SendScintilla(QsciScintilla::SCI_SETTEXT, shown.constData());
                plain.repaint();
                QApplication::processEvents(QEventLoop::AllEvents);
            });
        row("preview after a change", times);
    }
    {
        const QString module = QStringLiteral(GRIMWAKE_EXAMPLE_MODULE) + "/";
        const QString scaffoldGame = context.dir + "/scaffold/";
        // Neither mkpath's caller nor a link makes missing parent folders, so Data/Modules has to
        // exist before the link is placed in it.
        QDir().mkpath(scaffoldGame + "Data/Modules");
        QFile::link(module, scaffoldGame + "Data/Modules/Grimwake");
        // Both sides count with the same variable, so no campaign name or copy folder comes up
        // twice. That matters for the copy, as QFile::copy does not overwrite an existing file.
        int run = 0;
        const auto times = inTurns(
            11, [] {}, [&] { createCampaignScaffold(scaffoldGame, QStringLiteral("K%1").arg(++run), "Nowa", "ab"); },
            [&] {
                const QString target = context.dir + QStringLiteral("/copy%1/").arg(++run);
                QDirIterator it(module, QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QString from = it.next();
                    const QString to = target + QDir(module).relativeFilePath(from);
                    // QFile::copy makes no folders, so the file's own is made first, also for
                    // files deep in the module.
                    QDir().mkpath(QFileInfo(to).path());
                    QFile::copy(from, to);
                }
            });
        row("scaffold", times);
    }
}
