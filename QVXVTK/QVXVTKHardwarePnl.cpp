/*
 * Lets the operator choose an instrument and keeps the choice as a type number and a port. A
 * variant is stored inside the type number as base type plus variant value, except for type 5,
 * whose variant value is stored as the port. Setup() has to run before CreatePanel(), which fills
 * the type list from the configuration bits and shows the stored values. After that the selection
 * handlers change the stored values first, let ConfigForHw() bring the dependent controls into
 * line with them, and then announce the result.
 */
#include "QVXVTKHardwarePnl.h"

#include "QVXVTKComboBox.h"
#include "QVXVTKEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
const int MIN_COM_PORT = 1;
const int MAX_COM_PORT = 255;
const int FAMILY_30_DEFAULT_PORT = 2;

// A serial port number the instruments can use.
bool IsValidComPort(int port)
{
    return port >= MIN_COM_PORT && port <= MAX_COM_PORT;
}

// One entry of a variant list. The value is an offset from the family's base type, so "005" of
// type 21 is stored as 21 + 12 = 33.
struct Variant
{
    const char* text;
    int value;
};

// The fourth item of the 21-23 family carries the text of its own value
// (types 43-45), so the list never shows a range its type does not have.
const std::vector<Variant> family21Variants = {{"001-003", 0}, {"004", 5}, {"005", 12}, {">=010", 22}};
const int FAMILY_21_DEFAULT = 12;
const std::vector<Variant> family9Variants = {{"001-005", 0}, {">=006", 8}};
const int FAMILY_9_DEFAULT = 8;
// These values are ports, not offsets: 0 hides the port controls and 1 shows them with port 1.
const std::vector<Variant> type5Variants = {{"001-299", 1}, {">=300", 0}};
const int TYPE_5_DEFAULT = 1;

bool In(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}
} // namespace

QVXVTKHardwarePnl::QVXVTKHardwarePnl(QWidget* parent) : QWidget(parent) {}

QVXVTKHardwarePnl::~QVXVTKHardwarePnl() = default;

void QVXVTKHardwarePnl::Setup(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int configuration,
                              int notifyMessage)
{
    m_hwType = type;
    m_comPort = port;
    m_configuration = configuration;
    m_notifyMessage = notifyMessage;
}

void QVXVTKHardwarePnl::CreatePanel(QWidget* parent)
{
    setParent(parent);
    m_typeList = new QVXVTKComboBox(this);
    m_typeList->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_dash = new QLabel(QStringLiteral("-"), this);
    m_dash->setAlignment(Qt::AlignCenter);
    m_variantList = new QVXVTKComboBox(this);
    m_comLabel = new QLabel(QStringLiteral("COM"), this);
    m_portEdit = new QVXVTKEdit(this);
    m_portEdit->setAlignment(Qt::AlignRight);
    m_portUp = new QToolButton(this);
    m_portUp->setArrowType(Qt::UpArrow);
    m_portDown = new QToolButton(this);
    m_portDown->setArrowType(Qt::DownArrow);

    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(m_portUp);
    spin->addWidget(m_portDown);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(m_typeList, 68);
    row->addWidget(m_dash);
    row->addWidget(m_variantList, 43);
    row->addWidget(m_comLabel);
    row->addWidget(m_portEdit, 26);
    row->addLayout(spin);

    // Initialisation.
    m_foldFamilies = true;
    // ONLY_30, DEFAULT and MODELS exclude each other, the first one set winning in that order.
    // Only without them do the generic bits add up, and types 5, 22 and 15 are listed once even
    // when both GENERIC_1 and GENERIC_2 are set.
    std::vector<int> types;
    if (m_configuration & CONFIG_ONLY_30)
        types = {30};
    else if (m_configuration & CONFIG_DEFAULT)
        types = {0, 30, 47, 48, 25};
    else if (m_configuration & CONFIG_MODELS)
        types = {5, 1, 2, 3, 4, 15, 6, 7, 8, 9, 10, 11, 13, 21, 22, 23, 24};
    else
    {
        types = {0};
        if (m_configuration & CONFIG_GENERIC_12)
            types.push_back(12);
        if (m_configuration & (CONFIG_GENERIC_1 | CONFIG_GENERIC_2))
            types.insert(types.end(), {5, 22, 15});
        if (m_configuration & CONFIG_GENERIC_1)
            types.insert(types.end(), {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 23, 24, 38, 40});
        if (m_configuration & CONFIG_GENERIC_2)
            types.insert(types.end(), {13, 16, 21});
        if (m_configuration & CONFIG_PORTABLE)
            types.push_back(14);
    }
    for (int type : types)
        AddHwTypeToCombo(type);
    ConfigForHw(false);

    // Connected after the first ConfigForHw(), so building the panel announces nothing. The
    // activated signal comes from user choices only, which lets ConfigForHw() select list items
    // without running these handlers again.
    connect(m_typeList, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSelchangeVtkHwCombo(); });
    connect(m_variantList, QOverload<int>::of(&QComboBox::activated), this,
            [this] { OnSelchangeVtkHwTabCombo(); });
    connect(m_portEdit, &QLineEdit::textChanged, this, [this] { OnChangeVtkComEdit(); });
    connect(m_portUp, &QToolButton::clicked, this, [this] { StepPort(1); });
    connect(m_portDown, &QToolButton::clicked, this, [this] { StepPort(-1); });
    show();
}

void QVXVTKHardwarePnl::StepPort(int step)
{
    // The result stops at the ends, so Up at 255 stays at 255. Changing the text raises
    // textChanged, and OnChangeVtkComEdit() then stores and announces the port.
    m_portEdit->SetEditVal(std::clamp(m_portEdit->GetEditVal() + step, MIN_COM_PORT, MAX_COM_PORT));
}

void QVXVTKHardwarePnl::AddHwTypeToCombo(int type)
{
    std::string name = GetHwTypeName(HARDWARE_TYPE(type), m_foldFamilies);
    m_typeList->AddItemAndData(name, type);
}

// Fits the variant list and the port controls to the base type of m_hwType. With typeChanged it
// also chooses the default variant and a usable port; without it the stored type and port are only
// displayed.
void QVXVTKHardwarePnl::ConfigForHw(bool typeChanged)
{
    m_configuring = true;
    int base = NormalizeHwType(m_hwType, true);
    m_variantList->clear();
    m_typeList->SelectItemByData(base);

    bool portShown = false;
    const std::vector<Variant>* variants = nullptr;
    int defaultValue = 0;
    if (In(base, {1, 2, 3, 4, 6, 7, 8, 13, 14, 15, 16, 25, 30, 47, 48, 50}))
        portShown = true;
    else if (base == 5)
    {
        // With port 0, type 5 has no port number to edit.
        portShown = m_comPort != 0;
        variants = &type5Variants;
        defaultValue = TYPE_5_DEFAULT;
    }
    else if (In(base, {9, 10, 11}))
    {
        portShown = true;
        variants = &family9Variants;
        defaultValue = FAMILY_9_DEFAULT;
    }
    else if (In(base, {21, 22, 23}))
    {
        variants = &family21Variants;
        defaultValue = FAMILY_21_DEFAULT;
    }
    if (variants != nullptr)
        for (const Variant& variant : *variants)
            m_variantList->AddItemAndData(variant.text, variant.value);
    m_variantsShown = variants != nullptr;
    m_dash->setVisible(m_variantsShown);
    m_variantList->setVisible(m_variantsShown);

    if (typeChanged)
    {
        // The variant value of type 5 is a port and must not be added to the type. A port of 0
        // becomes 1 further down, which agrees with the default variant selected.
        if (m_hwType == 5)
            portShown = true;
        else
            m_hwType = HARDWARE_TYPE(base + defaultValue);
        m_variantList->SelectItemByData(defaultValue);
        // A type without port controls, such as 22, takes the USB value. Otherwise a port from 1
        // to 255 survives the change of type, and anything else becomes 1, or 2 for type 30.
        if (!portShown)
            m_comPort = HARDWARE_COM_PORT_USB;
        else if (!IsValidComPort(m_comPort))
            m_comPort = HARDWARE_COM_PORT(base == 30 ? FAMILY_30_DEFAULT_PORT : MIN_COM_PORT);
    }
    else if (m_hwType == 5)
        m_variantList->SelectItemByData(m_comPort != 0 ? 1 : 0);
    else
        m_variantList->SelectItemByData(m_hwType - base);

    // m_comPort is final by now, so the textChanged this write causes finds an equal port in
    // OnChangeVtkComEdit() and is not announced.
    m_portEdit->SetEditVal(m_comPort);
    // This option hides the controls only; m_comPort keeps the value decided above.
    if (m_configuration & CONFIG_NO_PORT)
        portShown = false;
    m_portShown = portShown;
    m_comLabel->setVisible(portShown);
    m_portEdit->setVisible(portShown);
    m_portUp->setVisible(portShown);
    m_portDown->setVisible(portShown);
    m_configuring = false;
}

void QVXVTKHardwarePnl::NotifyParentOfChange()
{
    if (m_notifyMessage > 0 && parentWidget() != nullptr)
        emit HardwareChanged(m_notifyMessage, m_hwType, m_comPort);
}

void QVXVTKHardwarePnl::OnSelchangeVtkHwCombo()
{
    int type = 0;
    if (!m_typeList->GetSelItemData(type))
        return;
    m_hwType = HARDWARE_TYPE(type);
    ConfigForHw(true);
    NotifyParentOfChange();
}

void QVXVTKHardwarePnl::OnSelchangeVtkHwTabCombo()
{
    int value = 0;
    if (!m_variantList->GetSelItemData(value))
        return;
    // The old variant is removed before the new one is added: with type 33 stored, base 21 and the
    // choice "004" give 21 + 5 = 26.
    if (m_hwType == 5)
        m_comPort = HARDWARE_COM_PORT(value);
    else
        m_hwType = HARDWARE_TYPE(NormalizeHwType(m_hwType, true) + value);
    ConfigForHw(false);
    NotifyParentOfChange();
}

void QVXVTKHardwarePnl::OnChangeVtkComEdit()
{
    if (m_portEdit == nullptr)
        return;
    int port = m_portEdit->GetEditVal();
    // An empty or zero entry is passed over while the operator is still typing, and the last port
    // stays stored.
    if (port >= 1 && port != m_comPort)
    {
        m_comPort = HARDWARE_COM_PORT(port);
        NotifyParentOfChange();
    }
}

void QVXVTKHardwarePnl::SetReadOnly(bool readOnly)
{
    // The pointers are null until CreatePanel() has run, hence the test. The list type is spelled
    // out because the controls have different classes.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_typeList, m_variantList, m_portEdit, m_portUp, m_portDown})
        if (control != nullptr)
            control->setEnabled(!readOnly);
}
