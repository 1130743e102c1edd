// The spreadsheet layer over LibreOffice Calc, in the program's spreadsheet office process: the names of a workbook.
#include "platform/excel/excel_impl.h"

namespace excel {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Names

namespace {

// One defined name in three spellings. excelName is the one callers see and search by; sheet is
// empty for a workbook-wide name, otherwise the plain sheet name; local is the key in the office's
// own container.
struct NameEntry {
    QString excelName, sheet, local;
};

// Serves the document and a single sheet alike, since both expose their names through the same
// property. An owner without it makes this throw.
Reference<css::sheet::XNamedRanges> namedRangesOf(const Reference<css::uno::XInterface>& owner)
{
    Reference<css::beans::XPropertySet> p(owner, UNO_QUERY_THROW);
    return Reference<css::sheet::XNamedRanges>(p->getPropertyValue("NamedRanges"), UNO_QUERY_THROW);
}

// Lists workbook-wide names first, then those of each sheet in sheet order. Names::Item(int)
// indexes this very order, and the list is rebuilt at each call, so an index holds only until
// names or sheets change.
QVector<NameEntry> allNames(const BookState& b)
{
    QVector<NameEntry> out;
    for (const auto& n : namedRangesOf(b.doc)->getElementNames())
        out.append({qs(n), QString(), qs(n)});
    auto sheets = b.sheets();
    for (const auto& s : sheets->getElementNames()) {
        Reference<css::uno::XInterface> sheet(sheets->getByName(s), UNO_QUERY_THROW);
        Reference<css::sheet::XNamedRanges> local;
        // A sheet whose names cannot be read is skipped, so the others are still listed.
        try {
            local = namedRangesOf(sheet);
        } catch (const css::uno::Exception&) {
            continue;
        }
        for (const auto& n : local->getElementNames()) {
            QString sheetName = qs(s);
            // Any character other than an ASCII letter, digit or underscore, an accent included,
            // puts the sheet name in quotes: Total on Feuille 1 is listed as 'Feuille 1'!Total.
            if (sheetName.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]"))))
                sheetName = QLatin1Char('\'') + sheetName + QLatin1Char('\'');
            // The middle field stays unquoted because namedRange() looks the sheet up by it.
            out.append({sheetName + QLatin1Char('!') + qs(n), qs(s), qs(n)});
        }
    }
    return out;
}

// Finds the office object afresh at each call, as a Name keeps just strings. If the name has since
// been deleted, getByName throws, and guarded() turns that into Error.
Reference<css::sheet::XNamedRange> namedRange(const BookState& b, const QString& sheet, const QString& local)
{
    Reference<css::sheet::XNamedRanges> ranges =
        sheet.isEmpty() ? namedRangesOf(b.doc) : namedRangesOf(Reference<css::uno::XInterface>(b.sheet(sheet), UNO_QUERY_THROW));
    return Reference<css::sheet::XNamedRange>(ranges->getByName(ou(local)), UNO_QUERY_THROW);
}

}   // namespace

QString Name::RefersTo() const
{
    return guarded([&] {
        live(book_);
        QString content = qs(namedRange(*book_, sheet_, localName_)->getContent());
        // Calc writes "$Calcul.$B$2:$B$5"; Excel "Calcul!$B$2:$B$5".
        static const QRegularExpression ref(QStringLiteral("\\$?('[^']+'|[A-Za-z0-9_]+)\\.(\\$?[A-Z]+\\$?[0-9]+)"));
        QString out;
        QString lastSheet;
        int pos = 0;
        auto it = ref.globalMatch(content);
        while (it.hasNext()) {
            auto m = it.next();
            out += content.mid(pos, m.capturedStart() - pos);
            // Names::Add writes the sheet on both corners: "$Calcul.$B$2:$Calcul.$B$5". At the
            // second match the output ends with ":" and the sheet is the same, so it is not
            // repeated, giving "=Calcul!$B$2:$B$5". After any other separator the sheet is written
            // again.
            const bool continuation = out.endsWith(QLatin1Char(':')) && m.captured(1) == lastSheet;
            if (!continuation)
                out += m.captured(1) + QLatin1Char('!');
            out += m.captured(2);
            lastSheet = m.captured(1);
            pos = m.capturedEnd();
        }
        out += content.mid(pos);
        return QStringLiteral("=") + out;
    });
}

// Lets the office's formula parser print the name's tokens instead of rewriting text as RefersTo()
// does. Relative references are printed as seen from the name's own reference position.
QString Name::RefersToR1C1() const
{
    return guarded([&] {
        live(book_);
        auto nr = namedRange(*book_, sheet_, localName_);
        Reference<css::lang::XMultiServiceFactory> f(book_->doc, UNO_QUERY_THROW);
        Reference<css::sheet::XFormulaParser> parser(f->createInstance("com.sun.star.sheet.FormulaParser"), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> pp(parser, UNO_QUERY_THROW);
        pp->setPropertyValue("FormulaConvention", Any(css::sheet::AddressConvention::XL_R1C1));
        pp->setPropertyValue("CompileEnglish", Any(true));
        Reference<css::sheet::XFormulaTokens> tokens(nr, UNO_QUERY_THROW);
        return QStringLiteral("=") + qs(parser->printFormula(tokens->getTokens(), nr->getReferencePosition()));
    });
}

// False for a name that stands for a constant or a computed formula, where the office hands back
// no cells.
bool Name::hasRange() const
{
    return guarded([&] {
        live(book_);
        Reference<css::sheet::XCellRangeReferrer> ref(namedRange(*book_, sheet_, localName_), UNO_QUERY_THROW);
        auto cells = ref->getReferredCells();
        if (!cells.is())
            return false;
        const auto a = Reference<css::sheet::XCellRangeAddressable>(cells, UNO_QUERY_THROW)->getRangeAddress();
        // Having an address is not enough: the zero-based sheet index must be below the sheet
        // count (0 to 2 for three sheets), and the text must hold no #REF!.
        return a.Sheet < book_->sheets()->getElementNames().getLength() && !RefersTo().contains("#REF!");
    });
}

// Throws where the name refers to no cells, so callers unsure of a name ask hasRange() first.
// sheetNameAt() turns the office's sheet index into a name, because a Range finds its sheet by
// name.
Range Name::RefersToRange() const
{
    return guarded([&] {
        live(book_);
        Reference<css::sheet::XCellRangeReferrer> ref(namedRange(*book_, sheet_, localName_), UNO_QUERY_THROW);
        auto cells = ref->getReferredCells();
        if (!cells.is())
            throw Error(QStringLiteral("The name %1 refers to no cell.").arg(name_));
        const auto a = Reference<css::sheet::XCellRangeAddressable>(cells, UNO_QUERY_THROW)->getRangeAddress();
        return rangeOf(book_, book_->sheetNameAt(a.Sheet), a);
    });
}

int Names::Count() const
{
    return guarded([&] { return int(allNames(*live(book_)).size()); });
}

// Index counts from 1, as in Excel, hence the - 1 into the list; 0 or anything above Count() is an
// Error.
Name Names::Item(int index) const
{
    return guarded([&] {
        const auto all = allNames(*live(book_));
        if (index < 1 || index > all.size())
            throw Error(noSuchMember());
        Name n;
        n.book_ = book_;
        n.name_ = all[index - 1].excelName;
        n.sheet_ = all[index - 1].sheet;
        n.localName_ = all[index - 1].local;
        return n;
    });
}

// Matches the full Excel spelling without regard to case, so a sheet's own name needs its prefix,
// quotes included. The result takes the stored spelling, which the later lookup by localName_
// relies on.
Name Names::Item(const QString& name) const
{
    return guarded([&] {
        for (const auto& e : allNames(*live(book_)))
            if (e.excelName.compare(name, Qt::CaseInsensitive) == 0) {
                Name n;
                n.book_ = book_;
                n.name_ = e.excelName;
                n.sheet_ = e.sheet;
                n.localName_ = e.local;
                return n;
            }
        throw Error(noSuchMember());
    });
}

// Uses the same comparison as Item(name), so true means that Item would find it. An unknown name
// gives false, but a closed workbook still throws.
bool Names::exists(const QString& name) const
{
    return guarded([&] {
        for (const auto& e : allNames(*live(book_)))
            if (e.excelName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    });
}

// Defines the name for the whole workbook, whichever sheet the range is on. The content is in
// Calc's notation with every part absolute: a single cell gives "$Calcul.$B$2", a block repeats
// the sheet before its second corner.
void Names::Add(const QString& name, const class Range& refersTo) const
{
    guarded([&] {
        live(book_);
        QString sheet = refersTo.sheetName_;
        if (sheet.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]"))))
            sheet = QLatin1Char('\'') + sheet + QLatin1Char('\'');
        QString content = QStringLiteral("$%1.%2").arg(sheet, excelAddress(refersTo.row1_, refersTo.col1_));
        if (refersTo.row2_ != refersTo.row1_ || refersTo.col2_ != refersTo.col1_)
            content += QStringLiteral(":$%1.%2").arg(sheet, excelAddress(refersTo.row2_, refersTo.col2_));
        // The base position matters to relative references, and the content has none; its row and
        // column stay 0. Index() counts sheets from 1, the office from 0.
        css::table::CellAddress base;
        base.Sheet = static_cast<sal_Int16>(refersTo.Worksheet().Index() - 1);
        namedRangesOf(book_->doc)->addNewByName(ou(name), ou(content), base, 0);
    });
}

}   // namespace excel
