/*
 * Walks the argument list once from left to right and turns the first argument the window cannot
 * take into a message for the user. Two tables say which toolkit options pass and whether a value
 * follows; with --lsp in the list they are not used and only two arguments pass. The list must
 * come without the program's own name, since a word without a dash is refused.
 */
#include "app/windowarguments.h"

#include "app/checkcommandtexts.h"

namespace {

struct ToolkitOption
{
    const char *name;
    bool takesValue;
};

// The options the toolkit takes from the command line itself, with one dash or two.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"display", true},         {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// Those it also takes as "-name=value".
constexpr const char *kToolkitValueOptions[] = {"style", "stylesheet", "qmljsdebugger"};

const ToolkitOption *toolkitOption(const QString &name)
{
    for (const ToolkitOption &option : kToolkitOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

bool isToolkitValueOption(const QString &name)
{
    for (const char *option : kToolkitValueOptions) {
        if (name == QLatin1String(option))
            return true;
    }
    return false;
}

} // namespace

bool wantsLanguageServer(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--lsp"));
}

QString refusedWindowArgument(const QStringList &arguments)
{
    // Found at any position, so "--stdio --lsp" passes as well as the reverse.
    if (wantsLanguageServer(arguments)) {
        for (const QString &argument : arguments) {
            if (argument != QLatin1String("--lsp") && argument != QLatin1String("--stdio"))
                return (argument.startsWith(QLatin1Char('-')) ? CheckCommandTexts::UnknownOption
                                                              : CheckCommandTexts::UnexpectedArgument)
                    .arg(argument);
        }
        return QString();
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--drive"))
            continue;
        // A lone "-" has no name to look up, so it is refused like a plain word.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1)
            return CheckCommandTexts::UnexpectedArgument.arg(argument);
        // "-style" and "--style" both give "style"; a third dash stays in the name, which then
        // matches nothing.
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (const ToolkitOption *option = toolkitOption(name)) {
            // Its value is the toolkit's, whatever it looks like.
            if (option->takesValue)
                ++i;
            continue;
        }
        // section returns the whole text when there is no "=", so the second test is what refuses
        // a bare "-qmljsdebugger".
        if (isToolkitValueOption(name.section(QLatin1Char('='), 0, 0)) && name.contains(QLatin1Char('=')))
            continue;
        return CheckCommandTexts::UnknownOption.arg(argument);
    }
    return QString();
}
