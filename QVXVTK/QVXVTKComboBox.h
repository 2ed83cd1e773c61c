#pragma once

#include "QVXResComboBox.h"

// The toolkit's list box: the class library's list of items with data, plus
// removal by datum.
class QVXVTKComboBox : public QVXResComboBox
{
    Q_OBJECT

public:
    explicit QVXVTKComboBox(QWidget* parent = nullptr);
    ~QVXVTKComboBox() override;

    // Removes the first item with the datum (clearing the selection first when
    // it is selected); false when no item has it.
    virtual bool DeleteItemByData(int datum);
};
