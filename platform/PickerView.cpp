/*
 * Keeps the selected rows in the view's node and asks the data source for counts and the delegate
 * for titles on each call, caching neither. Code and user selections both go through selectRow;
 * only userSettled then tells the delegate. Set the data source first: without rows a selection is
 * dropped.
 */
#include "PickerView.h"

#include <algorithm>

namespace kit {

PickerView PickerView::make(Rect frame) {
  return makeView<PickerView>(frame);
}

void PickerView::setDataSource(PickerViewDataSource* source) {
  if (m_node) n()->dataSource = source;
}
void PickerView::setDelegate(PickerViewDelegate* delegate) {
  if (m_node) n()->delegate = delegate;
}

long PickerView::numberOfComponents() {
  if (!m_node || !n()->dataSource) return 0;
  return n()->dataSource->numberOfComponentsInPickerView(*this);
}

long PickerView::numberOfRowsInComponent(long component) {
  if (!m_node || !n()->dataSource) return 0;
  return n()->dataSource->pickerView_numberOfRowsInComponent(*this, component);
}

std::string PickerView::titleForRow(long row, long component) {
  if (!m_node || !n()->delegate) return {};
  return n()->delegate->pickerView_titleForRow_forComponent(*this, row, component);
}

long PickerView::selectedRowInComponent(long component) const {
  // -1 means no node; a component with nothing stored reads as row 0.
  if (!m_node || component < 0 || component >= static_cast<long>(n()->selectedRows.size())) return m_node ? 0 : -1;
  return n()->selectedRows[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(long row, long component, bool animated) {
  (void)animated;
  if (!m_node || component < 0) return;
  long rows = numberOfRowsInComponent(component);
  if (rows <= 0) return;
  // With 5 rows, row 9 becomes 4 and row -2 becomes 0.
  row = std::clamp(row, 0L, rows - 1);
  auto& sel = n()->selectedRows;
  // Selecting in component 2 of an empty vector makes three entries, the others at row 0.
  if (static_cast<long>(sel.size()) <= component) sel.resize(static_cast<std::size_t>(component) + 1, 0);
  sel[static_cast<std::size_t>(component)] = row;
  setNeedsDisplay();
}

void PickerView::userSettled(long row, long component) {
  // An out-of-range row is ignored here, not clamped, so the delegate hears nothing.
  if (!m_node || row < 0 || row >= numberOfRowsInComponent(component)) return;
  selectRow(row, component, true);
  if (n()->delegate) {
    PickerView self = *this;
    n()->delegate->pickerView_didSelectRow_inComponent(self, selectedRowInComponent(component), component);
  }
}

}  // namespace kit
