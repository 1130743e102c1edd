// Find criteria ("TCLI_CODE >= 'AB'", "[F] = #1/2/2024# And Not TFLAG") evaluated on the rows a
// recordset holds in memory, with the same comparison rules as the store (text with the text
// collation, Null compares as unknown), so that FindFirst agrees with the equivalent WHERE.
#pragma once

#include "platform/db/backend.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db::criteria {

struct Node;

class Expression {
public:
    // `resolve(table, name)` gives the stored column of a field named in the criterion (table
    // empty when not qualified), or -1 when there is none. Throws db::Error 3075/3070.
    static std::shared_ptr<Expression> compile(const QString& text,
                                               const std::function<int(const QString&, const QString&)>& resolve);
    ~Expression();

    // True when the row satisfies the criterion (Null counts as false).
    bool matches(const backend::Cell* row) const;

    // The "column = constant" terms the criterion requires (joined by AND at its top), so that a
    // find can look the constant up instead of reading every row.
    struct Equality {
        int column = -1;
        bool text = false;
        std::string value;  // text: the collation key
        double number = 0;
    };
    std::vector<Equality> equalities() const;

private:
    Expression() = default;
    std::unique_ptr<Node> root_;
};

}  // namespace db::criteria
