#pragma once

#include "campaigns/missiongraph.h"

#include <QByteArray>
#include <QStringList>

#include <utility>

// A label for Graphviz: its escapes (\N, \G, \L, \n, \l, \r, ...) neutralised so
// every character is drawn as it is, the lines joined with its line break.
QByteArray graphvizLabel(const QStringList &lines);

// The graph attributes the layout sets: direction, spacing, and the limits
// that keep Graphviz's time bounded.
QList<std::pair<QByteArray, QByteArray>> dotGraphSettings(const MissionGraph &graph);

// Places nodes, arrows and labels with Graphviz's dot layout, top to bottom;
// false when Graphviz fails. Graphviz keeps global state: only the layout
// process calls this, once.
bool dotLayOut(MissionGraph &graph);
