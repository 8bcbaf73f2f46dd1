/*
 * Turns a box::BOXLINKINFO, the outcome of opening the box, into what the operator sees: the
 * can't-open message, the identity strings a recording keeps, the status bar's box line and its
 * note. CAcquisition shows an outcome in two ways. ShowLink writes both panes at once. From the
 * recording thread, PublishLink stores the outcome under a mutex, and the GUI thread shows it
 * later through ShowPublishedLink. ChooseDevice and ShowChoice fill the box pane before any
 * exchange, from the chosen device and the d2xx back ends that will be tried.
 */
#include "acquisition/BoxStatus.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/Messages.h"
#include "instrument/BoxChoice.h"
#include "instrument/d2xx/D2xxBackends.h"

namespace acq {

QString CantOpenMessage(const box::BOXLINKINFO& info)
{
    QString strText = QString::fromLatin1(kMsgCantOpenPorts);
    // A non-empty reason is what marks a failed open; without one the message stays on a single
    // line.
    if (!info.strReason.empty())
        strText += QLatin1Char('\n') + QString::fromStdString(info.strReason);
    return strText;
}

BOXIDENTITY IdentityOf(const box::BOXLINKINFO& info)
{
    BOXIDENTITY identity;
    identity.strBackend = QString::fromStdString(info.strBackend);
    identity.strSerial = QString::fromStdString(info.strSerial);
    identity.strProduct = QString::fromStdString(info.strProduct);
    return identity;
}

QString BoxPaneText(const box::BOXLINKINFO& info)
{
    // A reason takes over the whole pane, so no link text is shown for a failed open.
    if (!info.strReason.empty())
        return QStringLiteral("No box: ") + QString::fromStdString(info.strReason);
    QString strText = QStringLiteral("Box: ") + QString::fromStdString(box::LinkText(info));
    // Only when no device was chosen: with two other chips listed, the pane ends with "(first of 3
    // chips)".
    if (info.strChoice.empty() && !info.others.empty())
        strText += QStringLiteral(" (first of %1 chips)").arg(info.others.size() + 1);
    return strText;
}

QString LinkWarning(const box::BOXLINKINFO& info)
{
    QStringList lines;
    // Each part is added only when present, so the result is empty when there is nothing to warn
    // about, and the note pane is cleared.
    if (const std::string strNote = box::OtherChipsNote(info); !strNote.empty())
        lines << QString::fromStdString(strNote);
    if (info.bStreamStopped)
        lines << QStringLiteral("The box was still streaming from an earlier session; it was stopped first.");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace acq

void CAcquisition::ShowLink(const box::BOXLINKINFO& info)
{
    m_host.SetStatusText(STATUSPANE::Box, acq::BoxPaneText(info));
    m_host.SetStatusText(STATUSPANE::BoxNote, acq::LinkWarning(info));
}

void CAcquisition::PublishLink(const box::BOXLINKINFO& info)
{
    std::lock_guard lock(m_linkMutex);
    m_pPublishedLink = std::make_unique<box::BOXLINKINFO>(info);
}

void CAcquisition::ShowPublishedLink()
{
    std::unique_ptr<box::BOXLINKINFO> pInfo;
    {
        std::lock_guard lock(m_linkMutex);
        // Moving out empties the slot, so each published outcome is shown once, and the lock is
        // held only for the move, not while the panes are written.
        pInfo = std::move(m_pPublishedLink);
    }
    if (pInfo)
        ShowLink(*pInfo);
}

void CAcquisition::ChooseDevice(const QString& strDevice)
{
    // m_strDevice is set directly rather than through box::EffectiveDevice, so the new choice
    // governs every exchange from here on.
    m_strSavedDevice = strDevice.trimmed();
    m_strDevice = m_strSavedDevice;
    ShowChoice();
}

void CAcquisition::ShowChoice()
{
    QStringList backends;
    for (const d2xx::D2XX_API* pApi : d2xx::D2xxCandidates())
        backends << QString::fromUtf8(pApi->name);
    // With no device the pane reads, for example, "Box: the first chip found via a, else b" for
    // two candidate back ends.
    const QString strWhich = m_strDevice.isEmpty() ? QStringLiteral("the first chip found")
                                                   : QLatin1Char('"') + m_strDevice + QLatin1Char('"');
    m_host.SetStatusText(STATUSPANE::Box,
                         QStringLiteral("Box: %1 via %2").arg(strWhich, backends.join(QStringLiteral(", else "))));
}
