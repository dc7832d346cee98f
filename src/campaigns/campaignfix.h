#pragma once

#include "campaigns/campaigncheck.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <utility>

// A mission script as the command line's --fix changes it.
struct FixedScript
{
    QString mission;
    QString path;      // its Mission.lua
    QByteArray before; // as the check read it: what the write expects to replace
    QByteArray after;
    QList<std::pair<int, QString>> made; // the line and the change of each fix, by line
};

struct CampaignFixes
{
    QList<FixedScript> scripts; // in the mission list's order
    CampaignReport report;      // the check of the fixed texts: the findings left
};

// The most checks one --fix runs: the first, then one after each round of fixes.
constexpr int MaxFixRounds = 8;

// Makes the automatic fixes of the campaign's check on the texts that check read, in rounds: a
// round makes at most one fix on a line, and the check of what it left works out the next. Stops
// when no automatic fix is left or after MaxFixRounds checks. Writes nothing.
CampaignFixes fixCampaign(const QString &briefingRoom, const std::atomic_bool *cancel = nullptr);
