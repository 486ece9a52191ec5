#pragma once

#include "Contact.h"

#include <QList>
#include <QString>
#include <optional>

// One step of a campaign: the brief the writer works from and its delay after the step before.
struct CampaignStep {
    QString brief;                    // empty when missing
    std::optional<QString> delayDays; // as the service writes it

    bool operator==(const CampaignStep&) const = default;

    // "first" for the first step; "after 3 days" for a later one (0 when the delay is missing).
    QString when(int index) const;
};

// One person in a campaign.
struct Enrollment {
    std::optional<Contact> contact; // none: the person gets no row
    QString state;
    qint64 sent = 0;
    bool replied = false; // "reply" is a map
    std::optional<QString> replySummary;
    std::optional<QString> lastError;

    bool operator==(const Enrollment&) const = default;

    // The label of a state; a state without one shows as itself.
    static QString stateLabel(const QString& state);
    // "Replied · 1 sent · Asked for a call": the label, then the sent count when above 0, the
    // reply's summary and the last error, each only when there.
    QString stateLine() const;
};

// One message of a preview: nothing of it is saved or sent.
struct CampaignPreview {
    QString to;
    std::optional<QString> text; // none: the writer gave nothing
    std::optional<QString> note;

    bool operator==(const CampaignPreview&) const = default;

    // The preview reply's "previews"; entries that are no maps are left out.
    static QList<CampaignPreview> listOf(const Json& reply);
};

// One outreach campaign as its page shows it. Values are kept as the service writes them.
struct Campaign {
    std::optional<QString> name;
    QString goal;
    QString status; // empty when missing
    std::optional<QString> mode;
    std::optional<QString> dailyLimit;
    std::optional<QString> people;
    std::optional<QString> reached;
    std::optional<QString> replied;
    std::optional<QString> interested;
    QList<CampaignStep> steps;        // entries that are no maps left out
    QList<Enrollment> enrollments;    // the first keptEnrollments maps; entries that are no maps left out
    qsizetype enrollmentCount = 0;    // every entry of "enrollments", with or without a contact
    qsizetype enrollmentsNotKept = 0; // the maps past the kept ones, counted, not read

    // A page lists the people of a campaign whole: past this many they are counted.
    static constexpr qsizetype keptEnrollments = 500;

    bool operator==(const Campaign&) const = default;

    static Campaign fromJson(const Json& map);
    static Campaign fromJson(const json::Node& map);

    // "active · copilot · up to 20 a day · 12 people · 8 reached · 3 replied · 1 interested"; a
    // missing status, mode or limit shows as "—", a missing count as 0.
    QString figures() const;
    // Whether the campaign can go out (launch or resume): at least one enrollment.
    bool launchable() const { return enrollmentCount > 0; }
    // The question asked before a launch, and its text by mode.
    QString launchTitle() const;
    QString launchText() const;
};

// What adding people by a question did.
struct AddedPeople {
    QString added = QStringLiteral("0"); // as the service writes it
    qsizetype skipped = 0;

    bool operator==(const AddedPeople&) const = default;

    static AddedPeople fromJson(const Json& map);
    // "Added 12, skipped 3." or "Added 12.".
    QString note() const;
};
