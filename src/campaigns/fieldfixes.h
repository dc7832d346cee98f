#pragma once

#include "campaigns/fieldcheck.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <atomic>

// A fix the field check would offer for one of its findings, before it is known where the
// script writes what the fix changes.
struct FieldFixRequest
{
    enum class Kind {
        RenameField, // every NewMission.<name> becomes NewMission.<candidate>
        RenameName,  // every use of the global name becomes <candidate>
        SetValue,    // the one literal assigned to NewMission.<name> becomes literal
    };

    Kind kind = Kind::RenameField;
    int finding = 0; // its index in the findings
    QByteArray name; // the field or the global name, as the script writes it
    int line = 0;    // the line the finding names (the field's first assignment, the name's first read)
    QStringList candidates; // renames: the names it may have meant, every one as near
    QVariant value;         // SetValue: the value the script's run gave
    QByteArray literal;     // SetValue: what to write instead (ASCII)
    QString title;          // SetValue: the fix's title and change
    QString change;
    bool automatic = false; // SetValue: whether --fix makes it
};

// Adds to each finding the fixes of its requests that the script's text makes sure: a rename
// when every place of the name is plainly found (no local of that name, no field of that name
// in quotes, the finding's line among them), a value when the field is assigned once, on the
// finding's line, a literal that gives the run's value and is the whole expression. A rename
// to one name of several as near is offered, never made by --fix. Nothing once *cancel is true.
void addFieldFixes(const QByteArray &script, TextEncoding encoding, const QList<FieldFixRequest> &requests,
                   QList<FieldFinding> &findings, const std::atomic_bool *cancel);
