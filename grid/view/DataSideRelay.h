/*
 * Each override passes its arguments unchanged to the method of the same name on the grid's data
 * side and hands back the answer as it comes. The data side is fetched through Data() at each
 * call, and the grid reference is the only state, so no record, field or text is cached here.
 * Checks, conversions and the order of calls, such as editing before posting, are left to the
 * caller and the data side. A derived class can override a single question and leave the rest
 * relayed.
 */
#pragma once
// TDataSideRelay: a neighbour that hands the data questions on to the grid's data side (the
// data binding of grid/data): records, fields and their texts. The grid's editing side derives
// from it, so that the view asks one neighbour and a test may still replace the whole of it; the
// BLOB and lookup questions the editing side answers itself.
#include "grid/view/QelGrids.h"

namespace qel {

class TDataSideRelay : public IGridNeighbours {
 public:
  // Only binds the reference and does not ask for the data side yet, so that one is first needed
  // when a relayed method is called.
  explicit TDataSideRelay(TCustomQelGrid& Grid) : grid_(Grid) {}

  bool BoundToRecords() override { return Data().BoundToRecords(); }
  bool BoundToDataSet() override { return Data().BoundToDataSet(); }
  // Row and Col here and below go on as the caller gave them; no title rows are subtracted and no
  // range is checked.
  bool InDBBody(int Row) override { return Data().InDBBody(Row); }
  bool GrowBoundRows(bool ToEnd) override { return Data().GrowBoundRows(ToEnd); }
  bool DataSetCanModify() override { return Data().DataSetCanModify(); }
  bool UnmodifiedInsert() override { return Data().UnmodifiedInsert(); }
  bool PostDataSet() override { return Data().PostDataSet(); }
  void InsertRecord() override { Data().InsertRecord(); }
  void AppendRecord() override { Data().AppendRecord(); }
  void DeleteRecord() override { Data().DeleteRecord(); }
  void CancelDataSet() override { Data().CancelDataSet(); }
  bool LinkKeepsInsert() override { return Data().LinkKeepsInsert(); }
  bool LinkEOF() override { return Data().LinkEOF(); }
  bool CancelCellDataSet(int Row, int Col) override { return Data().CancelCellDataSet(Row, Col); }
  void CancelDataSourceEdit() override { Data().CancelDataSourceEdit(); }
  // Both counts are plain ints, so swapping them would still compile; the order must stay title
  // rows, then footer rows.
  void InternalDataChanged(int TitleRows, int FooterRows) override {
    Data().InternalDataChanged(TitleRows, FooterRows);
  }
  TField* MasterDBField(int Row, int Col) override { return Data().MasterDBField(Row, Col); }
  bool IsBodyDBCell(int Row, int Col) override { return Data().IsBodyDBCell(Row, Col); }
  void RebindFields() override { Data().RebindFields(); }
  void UpdateFields() override { Data().UpdateFields(); }
  // The question goes to the data side of this relay's grid, not to that of Copy, which travels
  // along only as an argument.
  void ShareDataSources(TCustomQelGrid& Copy) override { Data().ShareDataSources(Copy); }
  void TakeBodyFormulas(TCustomQelGrid& Copy) override { Data().TakeBodyFormulas(Copy); }
  WideString LostRecordRowCells() override { return Data().LostRecordRowCells(); }
  WideString BoundCellText(int Row, int Col) override { return Data().BoundCellText(Row, Col); }
  int GetDBNo(int Row, int Col) override { return Data().GetDBNo(Row, Col); }
  TField* ColumnField(int Col) override { return Data().ColumnField(Col); }
  // The field pointer is passed back as received, a null one included, and the relay keeps no copy
  // of it.
  TField* BindColumnField(const WideString& Name) override { return Data().BindColumnField(Name); }
  TFieldKind FieldKind(TField* Field) override { return Data().FieldKind(Field); }
  bool FieldCanModify(TField* Field) override { return Data().FieldCanModify(Field); }
  bool FieldIsBlob(TField* Field) override { return Data().FieldIsBlob(Field); }
  WideString GetFieldText(TField* Field) override { return Data().GetFieldText(Field); }
  bool FieldDataSetEditing(TField* Field) override { return Data().FieldDataSetEditing(Field); }
  void SetFieldLinkModified(TField* Field, bool Value) override {
    Data().SetFieldLinkModified(Field, Value);
  }
  void SetFieldText(TField* Field, const WideString& Text) override {
    Data().SetFieldText(Field, Text);
  }
  bool FieldAsBoolean(TField* Field) override { return Data().FieldAsBoolean(Field); }
  void SetFieldAsBoolean(TField* Field, bool Value) override {
    Data().SetFieldAsBoolean(Field, Value);
  }
  int FieldAsInteger(TField* Field) override { return Data().FieldAsInteger(Field); }
  void SetFieldAsInteger(TField* Field, int Value) override {
    Data().SetFieldAsInteger(Field, Value);
  }
  WideString FieldEditMask(TField* Field) override { return Data().FieldEditMask(Field); }
  void SetFieldEditMask(TField* Field, const WideString& Mask) override {
    Data().SetFieldEditMask(Field, Mask);
  }
  // The stream is neither rewound nor emptied here, before or after the call, so its position is a
  // matter between caller and data side.
  void LoadFieldFromStream(TField* Field, TMemoryStream* Stream) override {
    Data().LoadFieldFromStream(Field, Stream);
  }
  void SaveFieldToStream(TField* Field, TMemoryStream* Stream) override {
    Data().SaveFieldToStream(Field, Stream);
  }
  void EditField(TField* Field) override { Data().EditField(Field); }
  void PostField(TField* Field) override { Data().PostField(Field); }
  bool MakeRowRecordCurrent(int Row) override { return Data().MakeRowRecordCurrent(Row); }
  bool EndRecordEdit() override { return Data().EndRecordEdit(); }
  int ActiveRecord() override { return Data().ActiveRecord(); }
  void SetActiveRecord(int Record) override { Data().SetActiveRecord(Record); }
  bool DataCellReadOnly(int Row, int Col) override { return Data().DataCellReadOnly(Row, Col); }
  bool DesignedFormulaCell(int Row, int Col) override { return Data().DesignedFormulaCell(Row, Col); }
  bool EditsLookupField(int Row, int Col) override { return Data().EditsLookupField(Row, Col); }

 private:
  // DataSide() must not lead back to this same object, or an override would call itself through
  // here without end. Being const does not restrict the result, since constness does not reach
  // through the grid_ reference.
  IGridNeighbours& Data() const { return grid_.DataSide(); }

  // Not owned: the grid must outlive every relayed call. As a reference it cannot be pointed at
  // another grid later.
  TCustomQelGrid& grid_;
};

}  // namespace qel
