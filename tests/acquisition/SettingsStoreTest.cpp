/*
 * Tests the per-user settings store. Loading an empty store keeps the values passed in. Saving
 * writes four scaling values as raw 8-byte doubles and six signal names, and they come back bit
 * for bit. Malformed entries are read by the store's rules, a read-only store writes nothing, and
 * CAcquisition loads at construction and saves at destruction. Before each test the fixture points
 * QSettings' user scope at a fresh temporary directory, so every test starts empty and can inspect
 * raw entries through Raw(). The last test checks that the environment variable and the
 * command-line option pick the device for one run only, while a choice made in the window is kept.
 */
#include "FakeHost.h"

#include "acquisition/CAcquisition.h"
#include "acquisition/CSettingsStore.h"
#include "instrument/BoxChoice.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets its own per-user location.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both the native and the INI format are redirected, so the store lands in the temporary
        // directory whichever format it uses.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    // Opens the same organization and application keys the store is expected to use, so entries
    // can be read and changed behind its back.
    static QSettings Raw() { return QSettings(QStringLiteral("Tirbo"), QStringLiteral("Vadel")); }
    static QByteArray Bytes(double d)
    {
        // Builds the raw form the store is expected to write for a double: its 8 bytes in memory
        // order.
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &d, 8);  // the test machine is little-endian like the store
        return b;
    }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(SettingsStore, FirstStartGivesDefaultsAndExitWritesAllTen)
{
    SETTINGS s;
    s.dSensor1At4mA = 42.0;
    s.strSignalName[2] = "kept";
    CSettingsStore store;
    // With nothing stored, every field of s keeps its value, including the non-default 42.0 and
    // "kept".
    store.Load(s);
    EXPECT_EQ(s.dSensor1At4mA, 42.0) << "nothing stored: the value stays as it was";
    EXPECT_EQ(s.strSignalName[2], "kept");

    // Saving defaults writes all ten entries: the four scaling values, 0 at 4 mA and 1 at 20 mA,
    // and the six names Mic1 to Mic6.
    store.Save(SETTINGS{});
    QSettings raw = Raw();
    const char* entries[] = {"Scaling/Sensor1 4mA", "Scaling/Sensor1 20mA", "Scaling/Sensor2 4mA",
                             "Scaling/Sensor2 20mA"};
    const double values[] = {0.0, 1.0, 0.0, 1.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(raw.value(entries[i]).toByteArray(), Bytes(values[i])) << entries[i];
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(raw.value(QStringLiteral("Signal names/Mic%1").arg(k)).toString(), QStringLiteral("Mic%1").arg(k));
}

TEST_F(SettingsStore, ValuesComeBackExactly)
{
    SETTINGS out;
    out.dSensor1At4mA = 2.5;
    out.dSensor1At20mA = 0.1;
    // -1e-300 and 123456.789 have no short decimal form, so only a byte-exact round trip passes
    // the checks below.
    out.dSensor2At4mA = -1e-300;
    out.dSensor2At20mA = 123456.789;
    out.strSignalName[0] = "";
    out.strSignalName[3] = QString::fromUtf8("Druck \u00b0C");
    CSettingsStore().Save(out);

    SETTINGS in;
    CSettingsStore().Load(in);
    // Compared as raw bytes, so the value must return bit for bit, not just compare equal.
    EXPECT_EQ(std::memcmp(&in.dSensor1At20mA, &out.dSensor1At20mA, 8), 0);
    EXPECT_EQ(in.dSensor1At4mA, 2.5);
    EXPECT_EQ(in.dSensor2At4mA, -1e-300);
    EXPECT_EQ(in.dSensor2At20mA, 123456.789);
    // An empty name must be stored as an entry of its own; otherwise loading would fall back to
    // the default Mic1.
    EXPECT_TRUE(in.strSignalName[0].isEmpty()) << "an empty name is a name, not a missing entry";
    EXPECT_EQ(in.strSignalName[3], out.strSignalName[3]);
    // Names never set stay at their defaults, here Mic6.
    EXPECT_EQ(in.strSignalName[5], "Mic6");
}

TEST_F(SettingsStore, OddEntriesAreReadAsTheStoreDefines)
{
    SETTINGS out;
    out.dSensor1At4mA = 7.0;
    out.dSensor2At20mA = 9.0;
    out.strSignalName[1] = "Left";
    CSettingsStore().Save(out);
    {
        QSettings raw = Raw();
        // Entries are changed behind the store's back: one name is deleted, one scaling value gets
        // trailing bytes and another gets too few.
        raw.remove("Signal names/Mic2");                                   // deleted by hand
        raw.setValue("Scaling/Sensor1 20mA", Bytes(3.0) + QByteArray("xyz"));  // longer: first 8 bytes
        raw.setValue("Scaling/Sensor2 20mA", QByteArray("\x01\x02\x03", 3));   // shorter: missing
    }
    SETTINGS in;
    CSettingsStore().Load(in);
    // The deleted name reads as its default, Mic2.
    EXPECT_EQ(in.strSignalName[1], "Mic2");
    EXPECT_EQ(in.dSensor1At4mA, 7.0) << "the other entries keep their stored values";
    // Only the first 8 bytes of the longer entry are used, which gives 3.0.
    EXPECT_EQ(in.dSensor1At20mA, 3.0);
    // An entry shorter than 8 bytes counts as missing, so the default 1.0 replaces the saved 9.0.
    EXPECT_EQ(in.dSensor2At20mA, 1.0);
}

TEST_F(SettingsStore, ReadOnlyStoreNeverWrites)
{
    SETTINGS s;
    s.dSensor1At4mA = 5.0;
    // Constructed with true, the store is read-only: Save creates no entry at all.
    CSettingsStore(true).Save(s);
    EXPECT_TRUE(Raw().allKeys().isEmpty());
}

namespace {
// A host that does nothing, so CAcquisition can be built without a window; UpdateData always
// reports success.
struct NullHost : IAcquisitionHost {
    bool UpdateData(bool) override { return true; }
    void MessageBox(const QString&) override {}
    void EnableControl(int, bool) override {}
    void SetControlText(int, const QString&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    int GetProgressUpper() override { return 0; }
    void DrawProgressText(const QString&) override {}
    void Invalidate() override {}
};
}  // namespace

TEST_F(SettingsStore, OwnerLoadsAtConstructionAndSavesAtDestruction)
{
    SETTINGS stored;
    stored.dSensor2At4mA = -40.0;
    stored.strSignalName[5] = "Back";
    CSettingsStore().Save(stored);

    NullHost host;
    CSettingsStore store;
    {
        // Construction loads the stored settings into the acquisition's members.
        CAcquisition acq(host, &store);
        EXPECT_EQ(acq.m_dSensor2At4mA, -40.0);
        EXPECT_EQ(acq.m_strSignalName[5], "Back");
        acq.m_dSensor1At20mA = 16.0;
        // A change stays in memory while the object lives; nothing is written yet.
        EXPECT_FALSE(Raw().value("Scaling/Sensor1 20mA").toByteArray() == Bytes(16.0));
    }
    // Destruction saves the changed value.
    EXPECT_EQ(Raw().value("Scaling/Sensor1 20mA").toByteArray(), Bytes(16.0));
}

TEST_F(SettingsStore, TheChosenBoxIsKeptAndTheCommandLineWinsForOneRun)
{
    SETTINGS out;
    out.strDevice = QStringLiteral("VDL0001");
    CSettingsStore().Save(out);
    EXPECT_EQ(Raw().value(QStringLiteral("Box/Device")).toString(), "VDL0001");

    struct Case {
        const char* pszEnvironment;  // VADEL_DEVICE; null: unset
        const char* pszOption;       // --device; null: not given
        const char* pszUsed;
    };
    const Case cases[] = {
        {nullptr, nullptr, "VDL0001"},
        {"", nullptr, "VDL0001"},
        {"VDL0002", nullptr, "VDL0002"},
        {"VDL0002", "VDL0003", "VDL0003"},
    };
    // Each case sets the variable and the option, then builds a fresh acquisition to see which
    // device it uses. Afterwards the stored VDL0001 must be unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUsed);
        // An unset variable and an empty one both leave the stored device in use.
        c.pszEnvironment ? setenv("VADEL_DEVICE", c.pszEnvironment, 1) : unsetenv("VADEL_DEVICE");
        // When both are given, the option wins over the variable.
        box::SetDeviceOption(c.pszOption ? std::optional<std::string>(c.pszOption) : std::nullopt);
        CFakeHost host;
        CSettingsStore store;
        {
            CAcquisition acq(host, &store);
            EXPECT_EQ(acq.m_strDevice, c.pszUsed);
        }
        SETTINGS in;
        CSettingsStore().Load(in);
        EXPECT_EQ(in.strDevice, "VDL0001") << "a choice for one run is not kept";
    }
    unsetenv("VADEL_DEVICE");

    // Chosen in the window: used at once and kept, also over the command line's.
    CFakeHost host;
    CSettingsStore store;
    {
        CAcquisition acq(host, &store);
        // ChooseDevice trims the surrounding spaces, uses the name at once and reports it in the
        // Box status pane.
        acq.ChooseDevice(QStringLiteral(" Vadel Box "));
        EXPECT_EQ(acq.m_strDevice, "Vadel Box");
        EXPECT_TRUE(host.m_status[STATUSPANE::Box].startsWith("Box: \"Vadel Box\" via "));
    }
    // The option is cleared first, so the load below sees only what was stored.
    box::SetDeviceOption(std::nullopt);
    SETTINGS in;
    CSettingsStore().Load(in);
    // A device chosen in the window is saved.
    EXPECT_EQ(in.strDevice, "Vadel Box");
}
