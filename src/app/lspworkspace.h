#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The folders the client works in, and which files of them the server serves.

// A campaign's script: a mission's Mission.lua or the campaign's BriefingRoom/Missions.lua.
struct CampaignScript
{
    QString path;         // the file, every link resolved
    QString campaign;     // the campaign folder
    QString briefingRoom; // its BriefingRoom folder, as the disk spells it
    QString mission;      // the mission folder's name; empty for Missions.lua
};

// The campaign script the path names, nothing for any other file.
std::optional<CampaignScript> campaignScriptOf(const QString &path);

class LspWorkspace
{
public:
    // A folder the client opened: a game folder, a campaign's or a mission's, or any above them.
    void addFolder(const QString &path);
    bool isEmpty() const { return m_folders.isEmpty(); }

    // Whether the file lies in a campaign the workspace belongs to: one inside a folder of the
    // workspace, or the one a folder of it lies in.
    bool holds(const QString &path) const;

private:
    QStringList m_folders; // every link resolved
};
