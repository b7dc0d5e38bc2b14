// What an expand entry of a menu stands for: a schema relation, the direction, single or
// multiple expand, and where the result goes.
#ifndef QKTExpDlgRelExpandInfo_h
#define QKTExpDlgRelExpandInfo_h

class QKTSchemaRelation;

class QKTExpDlgRelExpandInfo {
 public:
  QKTExpDlgRelExpandInfo();
  QKTExpDlgRelExpandInfo(QKTSchemaRelation* ipRelation, bool ibUseAsLeftToRightExpand, bool ibMultiExpand,
                         bool ibShowResultInListView);
  QKTExpDlgRelExpandInfo(const QKTExpDlgRelExpandInfo& iOther) = default;
  QKTExpDlgRelExpandInfo& operator=(const QKTExpDlgRelExpandInfo& iOther) = default;
  virtual ~QKTExpDlgRelExpandInfo();

  QKTSchemaRelation* GetRelationPtr() const { return m_pRelation; }
  bool UseAsLeftToRightExpand() const { return m_bUseAsLeftToRightExpand; }
  bool IsMultiExpand() const { return m_bMultiExpand; }
  bool ShowResultInListView() const { return m_bShowResultInListView; }

 private:
  QKTSchemaRelation* m_pRelation;  // owned by the schema
  bool m_bUseAsLeftToRightExpand;
  bool m_bMultiExpand;
  bool m_bShowResultInListView;
};

#endif
