// The pages the control makes by default: the page templates over dialog
// 216 (the export page) and 228 (the alternate page), with empty tables.
// They take the host's colours and keys and the state, and carry out no
// command.
#include "export/control/control.h"
#include "export/pages/sub_tab_control.h"

namespace {

template <int ID>
class TemplatePage final : public CKelvoExport_QuietPage<CKelvoExport_SubTabControl<ID>> {
 public:
  TemplatePage(ExportPageKind kind, CKelvoExport_Control* owner)
      : CKelvoExport_QuietPage<CKelvoExport_SubTabControl<ID>>(owner), kind_(kind) {}

  ExportPageKind Kind() const override { return kind_; }
  void ApplyState(const ControlState&) override {}

 private:
  ExportPageKind kind_;
};

}  // namespace

ExportPageFactory TemplatePageFactory() {
  return [](ExportPageKind kind, CKelvoExport_Control& owner) -> std::unique_ptr<ExportPage> {
    if (kind == ExportPageKind::Alternate) return std::make_unique<TemplatePage<0xE4>>(kind, &owner);
    return std::make_unique<TemplatePage<0xD8>>(kind, &owner);
  };
}
