// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process: the controls of a sheet (check boxes).
#include "platform/excel/excel_impl.h"

namespace excel {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Controls of a sheet

namespace {

// Reads, ticks, lists and creates the check boxes that sit on a sheet's drawing layer. A handle
// stores the book, the sheet name and the box name, and no UNO object, so each read or write walks
// the drawing again from drawPageOf through checkBoxes to checkBox. Lookups by number or name
// filter the same list, and AddCheckBox puts a new shape on the same page. The public calls run
// inside guarded, which turns UNO failures into Error, and check with live that the workbook is
// open before touching it.
Reference<css::drawing::XDrawPage> drawPageOf(const BookState& b, const QString& sheet)
{
    const auto names = b.sheets()->getElementNames();
    for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        if (qs(names[i]) == sheet) {
            Reference<css::drawing::XDrawPagesSupplier> dps(b.doc, UNO_QUERY_THROW);
            return Reference<css::drawing::XDrawPage>(dps->getDrawPages()->getByIndex(i), UNO_QUERY_THROW);
        }
    }
    throw Error(noSuchMember());
}

// Check box models of the sheet's drawing, in drawing order.
QVector<Reference<css::beans::XPropertySet>> checkBoxes(const BookState& b, const QString& sheet)
{
    QVector<Reference<css::beans::XPropertySet>> out;
    auto page = drawPageOf(b, sheet);
    const sal_Int32 n = page->getCount();
    for (sal_Int32 i = 0; i < n; ++i) {
        Reference<css::drawing::XControlShape> shape(page->getByIndex(i), UNO_QUERY);
        if (!shape.is())
            continue;
        Reference<css::beans::XPropertySet> model(shape->getControl(), UNO_QUERY);
        if (!model.is())
            continue;
        sal_Int16 classId = 0;
        model->getPropertyValue("ClassId") >>= classId;
        if (classId == css::form::FormComponentType::CHECKBOX)
            out << model;
    }
    return out;
}

// Compares names exactly, case included, and returns the first match in drawing order. Two boxes
// with the same name therefore both resolve to the first one.
Reference<css::beans::XPropertySet> checkBox(const BookState& b, const QString& sheet, const QString& name)
{
    for (const auto& m : checkBoxes(b, sheet)) {
        OUString n;
        m->getPropertyValue("Name") >>= n;
        if (qs(n) == name)
            return m;
    }
    throw Error(noSuchMember());
}

}   // namespace

bool OLEObject::Value() const
{
    return guarded([&] {
        live(book_);
        sal_Int16 state = 0;
        checkBox(*book_, sheet_, name_)->getPropertyValue("State") >>= state;
        // State can also hold 2, the undetermined look of a three-state box; that reads as not
        // ticked.
        return state == 1;
    });
}

void OLEObject::setValue(bool ticked) const
{
    guarded([&] {
        live(book_);
        checkBox(*book_, sheet_, name_)->setPropertyValue("State", Any(sal_Int16(ticked ? 1 : 0)));
    });
}

int OLEObjects::Count() const
{
    return guarded([&] { return int(checkBoxes(*live(book_), sheet_).size()); });
}

OLEObject OLEObjects::Item(int index) const
{
    return guarded([&] {
        const auto boxes = checkBoxes(*live(book_), sheet_);
        if (index < 1 || index > boxes.size())
            throw Error(noSuchMember());
        OUString n;
        boxes[index - 1]->getPropertyValue("Name") >>= n;
        OLEObject o;
        o.book_ = book_;
        o.sheet_ = sheet_;
        o.name_ = qs(n);
        return o;
    });
}

OLEObject OLEObjects::Item(const QString& name) const
{
    // An exact match ends the search; until then the first match that ignores case is kept. With
    // "BOX1" drawn before "Box1", asking for "Box1" still yields "Box1".
    return guarded([&] {
        QString found;
        for (const auto& m : checkBoxes(*live(book_), sheet_)) {
            OUString n;
            m->getPropertyValue("Name") >>= n;
            if (qs(n) == name) {
                found = name;
                break;
            }
            if (found.isEmpty() && qs(n).compare(name, Qt::CaseInsensitive) == 0)
                found = qs(n);
        }
        if (found.isEmpty())
            throw Error(noSuchMember());
        OLEObject o;
        o.book_ = book_;
        o.sheet_ = sheet_;
        // The handle keeps the spelling stored in the control, since checkBox later compares case
        // exactly.
        o.name_ = found;
        return o;
    });
}

OLEObject OLEObjects::AddCheckBox(const QString& name, bool ticked, const class Range& at) const
{
    return guarded([&] {
        live(book_);
        Reference<css::lang::XMultiServiceFactory> f(book_->doc, UNO_QUERY_THROW);
        Reference<css::drawing::XControlShape> shape(f->createInstance("com.sun.star.drawing.ControlShape"), UNO_QUERY_THROW);
        Reference<css::awt::XControlModel> model(f->createInstance("com.sun.star.form.component.CheckBox"), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> mp(model, UNO_QUERY_THROW);
        mp->setPropertyValue("Name", Any(ou(name)));
        mp->setPropertyValue("Label", Any(ou(name)));
        mp->setPropertyValue("State", Any(sal_Int16(ticked ? 1 : 0)));
        // DefaultState is the value a form reset goes back to, so it is set along with State.
        mp->setPropertyValue("DefaultState", Any(sal_Int16(ticked ? 1 : 0)));
        auto sheet = book_->sheet(sheet_);
        // Only the top-left cell of the range places the box; the sheet comes from this
        // collection, not from the range.
        Reference<css::beans::XPropertySet> cell(sheet->getCellByPosition(at.col1_, at.row1_), UNO_QUERY_THROW);
        css::awt::Point pos;
        cell->getPropertyValue("Position") >>= pos;
        Reference<css::drawing::XShape> sh(shape, UNO_QUERY_THROW);
        sh->setPosition(pos);
        sh->setSize(css::awt::Size(2000, 450));
        // The shape gets its control model before it joins the page, because checkBoxes skips
        // shapes without one.
        shape->setControl(model);
        drawPageOf(*book_, sheet_)->add(sh);
        OLEObject o;
        o.book_ = book_;
        o.sheet_ = sheet_;
        o.name_ = name;
        return o;
    });
}

OLEObjects Worksheet::OLEObjects() const
{
    // Inside this method the plain name means the method itself, so the keyword class is needed to
    // reach the type.
    class OLEObjects o;
    o.book_ = book_;
    o.sheet_ = name_;
    return o;
}

}   // namespace excel
