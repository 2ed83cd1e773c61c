/*
 * Checks how the hardware panel turns a type, a port and a configuration into its lists, and how
 * an operator's choice turns back into a type and a port. Several types can share one entry of the
 * type list, in which case the variant list tells them apart. Picks go through the same signal a
 * user's choice sends, and results are read from the panel's getters and its HardwareChanged
 * signal. The last test covers the dialog around the panel, which keeps its own copy until OK.
 */
#include "QVXVTKComboBox.h"
#include "QVXVTKEdit.h"
#include "QVXVTKHWSelDlg.h"
#include "QVXVTKHardwarePnl.h"

#include "QVXQtTestRegistry.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{
// Handed to Setup and expected back as the first argument of HardwareChanged.
const int NOTIFY = 1234;

// Setup comes before CreatePanel, so the controls are built from the type, port and configuration
// given.
struct Panel
{
    QWidget parent;
    QVXVTKHardwarePnl* panel = new QVXVTKHardwarePnl;

    Panel(int type, int port, int configuration)
    {
        panel->Setup(HARDWARE_TYPE(type), HARDWARE_COM_PORT(port), configuration, NOTIFY);
        panel->CreatePanel(&parent);
    }
    // Picks an item by its datum as the operator would.
    static void Pick(QVXVTKComboBox* list, int datum)
    {
        // Setting the index from code does not send activated, which Qt keeps for the user's own
        // choice, so it is emitted by hand. Without it the panel would not learn of the pick.
        int index = list->findData(datum);
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    std::vector<int> ListedTypes() const
    {
        std::vector<int> types;
        for (int index = 0; index < panel->TypeList()->count(); ++index)
            types.push_back(panel->TypeList()->itemData(index).toInt());
        // Sorted so that the comparisons check which types are listed and not their order.
        std::sort(types.begin(), types.end());
        return types;
    }
};
} // namespace

class QVXVTKHardwarePnlTest : public QObject
{
    Q_OBJECT

private slots:
    // Adding 0x2000 to 0x8000 narrows the five types to 30 alone, even though the current type 0
    // is then not in the list. The bits 0x0004 and 0x0008 together list 12 and 14 besides 0.
    void ConfigurationChoosesTheList()
    {
        QCOMPARE(Panel(0, 1, 0x2000 | 0x8000).ListedTypes(), (std::vector<int>{30}));
        QCOMPARE(Panel(0, 1, 0x8000).ListedTypes(), (std::vector<int>{0, 25, 30, 47, 48}));
        QCOMPARE(Panel(0, 1, 0x0004 | 0x0008).ListedTypes(), (std::vector<int>{0, 12, 14}));
    }

    // Type 17 has no entry of its own: the type list shows 9, and the variant list shows ">=006".
    void VariantTypeShowsItsFamilyAndRange()
    {
        Panel setup(17, 3, 0x4000);
        int type = 0;
        QVERIFY(setup.panel->TypeList()->GetSelItemData(type));
        QCOMPARE(type, 9);
        QCOMPARE(setup.panel->VariantList()->currentText(), QStringLiteral(">=006"));
        QCOMPARE(setup.panel->PortEdit()->text(), QStringLiteral("3"));
        QVERIFY(setup.panel->PortControlsShown());
    }

    // Picking 9 gives type 17, its default variant, and keeps port 3. The type and port arrive in
    // one signal, not two. Type 24 uses no port, so the port drops to 0 and its controls
    // disappear.
    void PickingATypeTakesItsDefaultVariantAndPort()
    {
        Panel setup(1, 3, 0x4000);
        QSignalSpy changes(setup.panel, &QVXVTKHardwarePnl::HardwareChanged);
        Panel::Pick(setup.panel->TypeList(), 9);
        QCOMPARE(int(setup.panel->GetHwType()), 17);
        QCOMPARE(int(setup.panel->GetComPort()), 3);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0], (QList<QVariant>{NOTIFY, 17, 3}));
        Panel::Pick(setup.panel->TypeList(), 24);
        QCOMPARE(int(setup.panel->GetComPort()), 0);
        QVERIFY(!setup.panel->PortControlsShown());
    }

    // For type 5 the variant's datum is the port itself: 0 shows ">=300" and hides the port
    // controls, while picking 1 sets port 1 and shows them.
    void ModelFiveUsesTheVariantAsPortKind()
    {
        Panel setup(5, 0, 0x4000);
        QCOMPARE(setup.panel->VariantList()->currentText(), QStringLiteral(">=300"));
        QVERIFY(!setup.panel->PortControlsShown());
        Panel::Pick(setup.panel->VariantList(), 1);
        QCOMPARE(int(setup.panel->GetComPort()), 1);
        QVERIFY(setup.panel->PortControlsShown());
    }

    // Picking type 30 with no port set gives port 2; a port passed to Setup with that type is
    // kept, as the 4 in TypedPortZeroIsIgnored shows.
    void FamilyThirtyGetsPortTwo()
    {
        Panel setup(0, 0, 0x8000);
        Panel::Pick(setup.panel->TypeList(), 30);
        QCOMPARE(int(setup.panel->GetComPort()), 2);
    }

    // The 0x10000 bit affects what is shown and nothing else: the port still becomes 2.
    void NoPortBitHidesThePortButKeepsItsRules()
    {
        Panel setup(0, 0, 0x8000 | 0x10000);
        Panel::Pick(setup.panel->TypeList(), 30);
        QVERIFY(!setup.panel->PortControlsShown());
        QCOMPARE(int(setup.panel->GetComPort()), 2);
    }

    void TypedPortZeroIsIgnored()
    {
        Panel setup(30, 4, 0x8000);
        QSignalSpy changes(setup.panel, &QVXVTKHardwarePnl::HardwareChanged);
        // setText is enough to make the panel read the field. A 0 changes neither the port nor
        // raises a signal, so 4 stands until 7 is typed.
        setup.panel->PortEdit()->setText("0");
        QCOMPARE(int(setup.panel->GetComPort()), 4);
        QCOMPARE(changes.size(), 0);
        setup.panel->PortEdit()->setText("7");
        QCOMPARE(int(setup.panel->GetComPort()), 7);
        QCOMPARE(changes.size(), 1);
    }

    void DialogCopiesBackOnlyOnOK()
    {
        QVXVTKHWSelDlg dialog;
        dialog.SetPnlConfig(0x8000);
        dialog.SetHwType(HARDWARE_TYPE(25));
        dialog.SetComPort(HARDWARE_COM_PORT(1));
        dialog.OnInitDialog();
        Panel::Pick(dialog.Panel()->TypeList(), 30);
        // Rejecting leaves the dialog's copy at 25, but the panel still holds 30. The later accept
        // on the same dialog therefore copies 30.
        dialog.reject();
        QCOMPARE(int(dialog.GetHwType()), 25);
        dialog.accept();
        QCOMPARE(int(dialog.GetHwType()), 30);
    }
};

QVX_REGISTER_QTEST(QVXVTKHardwarePnlTest);
#include "QVXVTKHardwarePnlTest.moc"
