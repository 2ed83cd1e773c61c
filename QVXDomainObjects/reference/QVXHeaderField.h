#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <array>
#include <cstdint>
#include <string>

// One labelled box of a report header: its field type, text, position,
// size and look. Changes are tracked by the header's fields collection, so
// a field never reports itself modified.
class QVXHeaderField : public QVXDomainObject
{
public:
    // Number of 32-bit values the report layout keeps per field.
    static constexpr size_t LayoutValueCount = 8;
    using LayoutValues = std::array<int32_t, LayoutValueCount>;

    QVXHeaderField();
    // Both copy the record flags and every member, the layout scratch too.
    QVXHeaderField(const QVXHeaderField& other) = default;
    QVXHeaderField& operator=(const QVXHeaderField& other) = default;
    ~QVXHeaderField() override = default;

    // Empty label and key, every number 0 except the font size (2).
    void Clear() override;
    bool IsModified() const override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    const std::string& GetLabel() const { return m_label; }
    void SetLabel(const std::string& label) { m_label = label; }
    double GetLeft() const { return m_left; }
    void SetLeft(double left) { m_left = left; }
    double GetTop() const { return m_top; }
    void SetTop(double top) { m_top = top; }
    double GetWidth() const { return m_width; }
    void SetWidth(double width) { m_width = width; }
    double GetHeight() const { return m_height; }
    void SetHeight(double height) { m_height = height; }
    // Alignment, font size and font style are codes stored as one byte each.
    int32_t GetAlignment() const { return m_alignment; }
    void SetAlignment(int32_t alignment) { m_alignment = alignment; }
    int32_t GetFontSize() const { return m_fontSize; }
    void SetFontSize(int32_t fontSize) { m_fontSize = fontSize; }
    int32_t GetFontStyle() const { return m_fontStyle; }
    void SetFontStyle(int32_t fontStyle) { m_fontStyle = fontStyle; }
    int32_t GetColor() const { return m_color; }
    void SetColor(int32_t color) { m_color = color; }
    bool GetCanGrow() const { return m_canGrow; }
    void SetCanGrow(bool canGrow) { m_canGrow = canGrow; }

    // Run-time values of the report layout; never stored.
    uint8_t GetLayoutFlag() const { return m_layoutFlag; }
    void SetLayoutFlag(uint8_t flag) { m_layoutFlag = flag; }
    LayoutValues& GetLayoutValues() { return m_layoutValues; }
    const LayoutValues& GetLayoutValues() const { return m_layoutValues; }

private:
    QVXStoreKey m_key;
    int32_t m_type = 0;
    std::string m_label;
    double m_left = 0.0;
    double m_top = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    int32_t m_alignment = 0;
    int32_t m_fontSize = 2;
    int32_t m_fontStyle = 0;
    int32_t m_color = 0;
    bool m_canGrow = false;
    uint8_t m_layoutFlag = 0;
    LayoutValues m_layoutValues{};
};
