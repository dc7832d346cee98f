#pragma once

#include "campaigns/missiongraph.h"

#include <QByteArray>
#include <QStringList>

#include <utility>

struct GVC_s; // Graphviz's context

// A label for Graphviz: its escapes (\N, \G, \L, \n, \l, \r, ...) neutralised so
// every character is drawn as it is, the lines joined with its line break.
QByteArray graphvizLabel(const QStringList &lines);

// The graph attributes the layout sets: direction, spacing, and the limits
// that keep Graphviz's time bounded.
QList<std::pair<QByteArray, QByteArray>> dotGraphSettings(const MissionGraph &graph);

// Graphviz's dot layout, top to bottom, in one context that is ready before the
// first graph comes: Graphviz reads its configuration and loads its plugins and
// fonts when first asked, which the layout process can no longer do once it is
// sandboxed. Graphviz keeps global state: only the layout process uses this.
class DotLayout
{
public:
    // Lays out a small graph once, as the real ones are laid out.
    DotLayout();
    ~DotLayout();
    DotLayout(const DotLayout &) = delete;
    DotLayout &operator=(const DotLayout &) = delete;

    // Whether Graphviz laid out the small graph.
    bool ready() const { return m_ready; }

    // Places nodes, arrows and labels; false when Graphviz fails.
    bool layOut(MissionGraph &graph);

private:
    GVC_s *m_context;
    bool m_ready = false;
};
