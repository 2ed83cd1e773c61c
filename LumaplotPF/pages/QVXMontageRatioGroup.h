#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QLabel;
class QLineEdit;
class QVXWrappingSpinBox;

// One ratio choice of a montage page: a wrapping spin over the ratios that
// shows the ratio's text, a picture shaped like the ratio and the hidden
// edit that carries the value ("%f") to the control.
class QVXMontageRatioGroup : public QObject
{
    Q_OBJECT

public:
    QVXMontageRatioGroup(QVXWrappingSpinBox* spin, QLabel* picture, QLineEdit* value, QObject* parent);

    // The picture's width now is the side of the square the ratios shape;
    // the spin and picture show the value the hidden edit holds.
    void Init();
    // The picture's size for a ratio, from the side of the square.
    static QSize PictureSize(int side, float ratio);

private:
    void ShowRatio(int index);

    QVXWrappingSpinBox* m_spin;
    QLabel* m_picture;
    QLineEdit* m_value;
    int m_side = 0;
};
