// One child element of a form or a frame: a frame, a form attribute, a product form attribute,
// an OKAY or a block of attributes from the preceding form; any other element is of no kind.
#ifndef QKTSchemaFormElement_h
#define QKTSchemaFormElement_h

#include <memory>

#include "QKTSchemaElementBase.h"

class QKTSchemaFormFrame;
class QKTSchemaFormAttr;
class QKTSchemaFormOKAY;
class QKTSchemaFormAttributesFromPreceedingForm;

class QKTSchemaFormElement : public QKTSchemaElementBase {
 public:
  QKTSchemaFormElement();
  QKTSchemaFormElement(const QKTSchemaFormElement&) = delete;
  QKTSchemaFormElement& operator=(const QKTSchemaFormElement&) = delete;
  ~QKTSchemaFormElement() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  unsigned char IsFrame() const { return m_bIsFrame; }
  unsigned char IsAttribute() const { return m_bIsAttribute; }
  unsigned char IsQktAttribute() const { return m_bIsQktAttribute; }
  unsigned char IsOKAY() const { return m_bIsOKAY; }
  unsigned char IsFromPreceedingForm() const { return m_bIsFromPreceedingForm; }

  // Each hands out the element of its kind (null for another kind) and succeeds.
  HRESULT GetFrameElement(QKTSchemaFormFrame** ppFrame) const;
  HRESULT GetAttributeElement(QKTSchemaFormAttr** ppFormAttr) const;
  HRESULT GetOKAYElement(QKTSchemaFormOKAY** ppOKAY) const;
  HRESULT GetFromPreceedingFormElement(QKTSchemaFormAttributesFromPreceedingForm** ppFromPreceedingForm) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  unsigned char m_bIsFrame;
  unsigned char m_bIsAttribute;
  unsigned char m_bIsQktAttribute;
  unsigned char m_bIsOKAY;
  unsigned char m_bIsFromPreceedingForm;
  std::unique_ptr<QKTSchemaFormFrame> m_pSchemaFormFrame;
  std::unique_ptr<QKTSchemaFormAttr> m_pSchemaFormAttr;
  std::unique_ptr<QKTSchemaFormOKAY> m_pSchemaFormOKAY;
  std::unique_ptr<QKTSchemaFormAttributesFromPreceedingForm> m_pSchemaFrmPrcdngForm;
};

#endif
