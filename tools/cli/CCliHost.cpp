/*
 * Carries the command line's option fields into a CAcquisition with the form's validation, and
 * keeps or prints what the acquisition's handlers report. Messages go to stderr and are also
 * collected. Sensor faults and disk warnings are queued as lines, and box notes are printed at
 * once or queued. ParseMicList and TakeSelection turn the parsed options into the microphone and
 * buzzer fields.
 */
#include "tools/cli/CCliHost.h"
#include "tools/cli/CliCommand.h"

#include "res/Resource.h"
#include "acquisition/Messages.h"
#include "acquisition/SensorConversions.h"


bool CCliHost::UpdateData(bool bSaveAndValidate)
{
    // There is nothing to validate when the call only loads the fields or no acquisition is
    // attached.
    if (!bSaveAndValidate || !m_pAcq)
        return true;
    // The form's exchange order: microphones, buzzer, time with its range, output file.
    // Like the form, a failure leaves the fields before it transferred.
    for (int i = 0; i < 6; ++i)
        m_pAcq->m_bMic[i] = m_bMicField[i] ? TRUE : FALSE;
    m_pAcq->m_bBuzzer = m_bBuzzerField ? TRUE : FALSE;
    int nTime = 0;
    // m_bValidationFailed is never cleared here, so it records any failed exchange.
    if (!acq::ParseIntegerField(m_strTimeField, nTime)) {
        m_bValidationFailed = true;
        MessageBox(QString::fromLatin1(acq::kMsgEnterInteger));
        return false;
    }
    // The time is stored before its range check, so an out-of-range value stays in m_nTime when
    // the check fails.
    m_pAcq->m_nTime = nTime;
    if (!acq::TimeInRange(nTime)) {
        m_bValidationFailed = true;
        MessageBox(QString::fromLatin1(acq::kMsgEnterTimeRange));
        return false;
    }
    m_pAcq->m_strOutputFile = m_strOutputField;
    return true;
}

void CCliHost::MessageBox(const QString& strText)
{
    m_messages << strText;
    m_err << strText;
    // The window's box says no more; here the system's reason follows on the same line.
    if (m_pAcq && strText == QLatin1String(acq::kMsgFileException) && !m_pAcq->LastRun().strFileError.isEmpty())
        m_err << ": " << m_pAcq->LastRun().strFileError;
    m_err << "\n";
    m_err.flush();
}

void CCliHost::SetControlText(int nId, const QString& strText)
{
    if (nId == res::IDC_SENSOR1)
        m_strSensor1Text = strText;
    else if (nId == res::IDC_SENSOR2)
        m_strSensor2Text = strText;
}

void CCliHost::SetFieldFault(int nId, const QString& strFault)
{
    // Only the two sensor controls have a slot (0 or 1); any other id is ignored.
    const int k = nId == res::IDC_SENSOR1 ? 0 : nId == res::IDC_SENSOR2 ? 1 : -1;
    // A fault repeated unchanged queues nothing. An empty fault is stored, so the same fault
    // coming back later warns again.
    if (k < 0 || strFault == m_strFault[k])
        return;
    m_strFault[k] = strFault;
    if (!strFault.isEmpty())
        m_warnings << QStringLiteral("Warning: loop %1: %2").arg(k + 1).arg(strFault);
}

void CCliHost::SetStatusText(STATUSPANE nPane, const QString& strText)
{
    switch (nPane) {
    case STATUSPANE::Run:
        m_strRunText = strText;
        break;
    case STATUSPANE::Disk:
        if (!strText.isEmpty())
            m_warnings << QStringLiteral("Warning: ") + strText;
        break;
    case STATUSPANE::BoxNote:
        // Only an exact repeat of the last note is dropped: A, A, B, A prints A, B, A. An empty
        // text does not reset this memory.
        if (strText.isEmpty() || strText == m_strLastNote)
            break;
        m_strLastNote = strText;
        if (m_bQueueNotes) {
            m_warnings << strText;
        } else {
            m_err << strText << "\n";
            m_err.flush();
        }
        break;
    default:
        break;
    }
}

// The lower bound is ignored; only the upper one is kept for GetProgressUpper.
void CCliHost::SetProgressRange(int, int nUpper)
{
    m_nProgressUpper = nUpper;
}

bool ParseMicList(const QString& strList, bool (&bMic)[6])
{
    // The result is copied only once the whole list has parsed, so a bad entry leaves bMic
    // untouched. An empty list clears all six boxes and returns true.
    bool bSelected[6] = {};
    for (const QString& strPart : strList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool bOk = false;
        const int nMic = strPart.trimmed().toInt(&bOk);
        if (!bOk || nMic < 1 || nMic > 6)
            return false;
        bSelected[6 - nMic] = true;  // "Mic1" is element 5, "Mic6" element 0
    }
    for (int i = 0; i < 6; ++i)
        bMic[i] = bSelected[i];
    return true;
}

QCommandLineOption MicsOption()
{
    return QCommandLineOption(QStringLiteral("mics"),
                              QStringLiteral("Microphones as captioned, e.g. 1,3 (default: all six)."),
                              QStringLiteral("list"));
}

int TakeSelection(const QCommandLineParser& parser, const QCommandLineOption& mics,
                  const QCommandLineOption& buzzer, const QStringList& args, QTextStream& err,
                  CCliHost& host)
{
    // A non-negative code from RefuseArguments ends the command with that code.
    if (const int nExit = cli::RefuseArguments(parser, args, err); nExit >= 0)
        return nExit;
    if (parser.isSet(mics) && !ParseMicList(parser.value(mics), host.m_bMicField)) {
        err << args.value(0) << ": --mics takes microphone numbers 1 to 6 separated by commas.\n";
        return cli::kExitUsage;
    }
    // The buzzer field follows the option's presence on every call, which overwrites any earlier
    // value.
    host.m_bBuzzerField = parser.isSet(buzzer);
    return -1;
}
