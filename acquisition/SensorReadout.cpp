// "Go": the three slow inputs read once and shown as texts.
#include "acquisition/BoxStatus.h"
#include "acquisition/CAcquisition.h"
#include "acquisition/Messages.h"
#include "acquisition/SensorConversions.h"
#include "instrument/BoxProtocol.h"
#include "instrument/CSerialPort.h"

// Opens the box link and runs body with its command and data ports. Returns an empty string on
// success, or the text to show: the can't-open message, or the serial-port message when body
// throws. The link's info is shown before the open result is checked, so a failed open is shown
// too.
QString CAcquisition::Exchange(const std::function<void(CSerialPort&, CSerialPort&)>& body)
{
    box::CBoxLink link;
    const bool bOpen = link.Open(m_strDevice.toStdString());
    ShowLink(link.Info());
    if (!bOpen)
        return acq::CantOpenMessage(link.Info());
    CSerialPort& cmd = link.Cmd();
    CSerialPort& data = link.Data();
    // A silent box would otherwise cost 2 s per byte and show its 255s as data.
    cmd.EnableExceptions();
    data.EnableExceptions();
    try {
        // An int thrown anywhere in body ends the exchange at once, and the rest of body is
        // skipped.
        body(cmd, data);
    } catch (int) {
        return QString::fromLatin1(acq::kMsgSerialPortException);
    }
    return QString();
}

void CAcquisition::OnGo()
{
    unsigned nRaw1 = 0;
    unsigned nRaw2 = 0;
    unsigned nRawT = 0;
    // The three queries run in this order over one link. If any of them throws, the later ones are
    // skipped and no text on the form changes.
    const QString strFailure = Exchange([&](CSerialPort& cmd, CSerialPort& data) {
        nRaw1 = box::QuerySensor(cmd, data, box::kQuerySensor1);
        nRaw2 = box::QuerySensor(cmd, data, box::kQuerySensor2);
        nRawT = box::QuerySensor(cmd, data, box::kQueryBoardTemp);
    });
    if (!strFailure.isEmpty()) {
        m_host.MessageBox(strFailure);
        return;
    }
    // Each sensor's raw count is scaled with its own 4 mA and 20 mA pair; the board temperature
    // takes no pair.
    m_strSensor1 = acq::FormatSensor1(acq::SensorValue(nRaw1, m_dSensor1At4mA, m_dSensor1At20mA));
    m_strSensor2 = acq::FormatSensor2(acq::SensorValue(nRaw2, m_dSensor2At4mA, m_dSensor2At20mA));
    m_strBoardTemp = acq::FormatBoardTemp(acq::BoardTemperature(nRawT));
    // UpdateData(false) pushes the new texts to the form before the loop health is drawn from the
    // same raw values.
    m_host.UpdateData(false);
    ShowLoopHealth({true, true}, {nRaw1, nRaw2});
}
