// The dialog template is typed in by hand; these tests hold it against the
// control list every handler relies on, independently of the table's layout.
#include "res/dialog_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace zn84 {
namespace {

// Builds the inclusive run from first to last, so Range(1068, 1071) gives the four ids 1068, 1069,
// 1070 and 1071, filled in rising order by std::iota.
std::vector<int> Range(int first, int last) {
    std::vector<int> ids(static_cast<std::size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

// Joins the parts in the order given and keeps duplicates, so an expected tab order built from
// several runs keeps its exact sequence.
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const DialogTemplate& Tpl() { return MainDialogTemplate(); }

// Checks both directions: each listed id exists with the listed kind, and every control with a
// real id appears in some group. Ids used only elsewhere must have no control.
TEST(DialogTemplate, HoldsEveryAddressedControlWithItsKindAndNothingElse) {
    struct Group {
        ControlKind kind;
        std::vector<int> ids;
    };
    const std::vector<Group> expected = {
        {ControlKind::kPushButton,
         {2, 1002, 1003, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1041, 1048}},
        {ControlKind::kNumberEdit,
         Concat({Range(1004, 1010), Range(1018, 1033), {1046}, Range(1049, 1061), {1064, 1083}})},
        {ControlKind::kDisplayEdit, {1040, 1065, 1066, 1067}},
        {ControlKind::kDropDownCombo, {1001}},
        {ControlKind::kDropDownList, Range(1068, 1071)},
        {ControlKind::kCheckBox, Range(1075, 1082)},
        {ControlKind::kRadioButton, Range(1086, 1089)},
        {ControlKind::kLabelSimple, {1039}},
    };
    // Collects every id checked above so the later pass over all controls can flag any control the
    // groups do not mention.
    std::set<int> listed;
    for (const Group& g : expected) {
        for (int id : g.ids) {
            // Labels each failure with its id, which matters because ASSERT_NE ends the whole test
            // at the first missing control.
            SCOPED_TRACE(id);
            const ControlTemplate* c = FindControl(Tpl(), id);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->kind, g.kind);
            listed.insert(id);
        }
    }
    // The ids that only the command map or Save Settings use have no control.
    for (int id : Concat({Range(1034, 1038),
                          {1042, 1043, 1044, 1045, 1047, 1062, 1063},
                          Range(1072, 1074),
                          {1085}})) {
        EXPECT_EQ(FindControl(Tpl(), id), nullptr) << id;
    }
    // Controls carrying kNoControlId are skipped; any other id not collected in listed is reported
    // as unexpected.
    for (const ControlTemplate& c : Tpl().controls) {
        if (c.id != kNoControlId) {
            EXPECT_TRUE(listed.count(c.id)) << "unexpected id " << c.id;
        }
    }
    // A lookup by the placeholder id must find nothing, even though unnamed controls carry it.
    EXPECT_EQ(FindControl(Tpl(), kNoControlId), nullptr);
}

TEST(DialogTemplate, TabOrderIsTheTemplateOrder) {
    // The order is not the id order: 2 follows 1011, 1021 comes before 1020, and 1046 sits between
    // 1010 and 1007.
    const std::vector<int> expected = Concat({
        {1001, 1002, 1003, 1011, 2, 1004, 1005, 1006, 1010, 1046, 1007, 1008, 1009},
        {1018, 1019, 1021, 1020, 1022, 1023, 1024, 1033, 1025, 1026, 1027, 1028},
        {1029, 1030, 1031, 1032, 1012, 1014, 1013, 1015, 1016, 1017, 1041, 1040, 1048},
        Range(1049, 1061),
        Range(1064, 1071),
        Range(1075, 1082),
        {1083},
    });
    // Copying tab_order into a vector lets gtest print both whole sequences when they differ.
    EXPECT_EQ(std::vector<int>(Tpl().tab_order.begin(), Tpl().tab_order.end()), expected);
}

TEST(DialogTemplate, ComboItems) {
    std::vector<std::string> ports, channels;
    for (int i = 1; i <= 20; ++i) ports.push_back("COM" + std::to_string(i));
    for (int i = 1; i <= 24; ++i) channels.push_back(std::to_string(i));
    auto items = [](int id) {
        // FindComboItems gives a span; copying it into strings lets EXPECT_EQ compare it with the
        // expected lists, and a push button like 1002 gives an empty one.
        auto span = FindComboItems(Tpl(), id);
        return std::vector<std::string>(span.begin(), span.end());
    };
    EXPECT_EQ(items(1001), ports);
    for (int id : Range(1068, 1071)) EXPECT_EQ(items(id), channels) << id;
    EXPECT_TRUE(items(1002).empty());
}

TEST(DialogTemplate, FrameAndCaptionsKeepTheirExactText) {
    EXPECT_EQ(Tpl().caption, "ZN84-DUZE 1.0");
    EXPECT_EQ(Tpl().width, 681);
    EXPECT_EQ(Tpl().height, 321);
    EXPECT_EQ(Tpl().font_points, 8);

    // Group boxes are gathered in template order, so the expected list also pins their order,
    // leading and trailing spaces included.
    std::vector<std::string_view> groups;
    for (const ControlTemplate& c : Tpl().controls) {
        if (c.kind == ControlKind::kGroupBox) groups.push_back(c.caption);
    }
    EXPECT_EQ(groups, (std::vector<std::string_view>{"   Communication I/F ",
                                                     "Ch.selection ( S.BUS or RS485 )", "Sensor"}));
    EXPECT_EQ(FindControl(Tpl(), 1039)->caption, "00000  0000  00000000");
    EXPECT_EQ(FindControl(Tpl(), 1014)->caption, "Th_IDOL");
    EXPECT_EQ(FindControl(Tpl(), 1040)->align, TextAlign::kLeft);
    for (int id : {1064, 1065, 1066, 1067}) {
        EXPECT_EQ(FindControl(Tpl(), id)->align, TextAlign::kRight) << id;
    }
}

// Right and bottom are exclusive edges, so two boxes that only touch do not overlap: {0,0,10,10}
// and {10,0,20,10} fail the test 10 < 10.
struct Box {
    int left, top, right, bottom;
    // Edges may coincide, so a control flush with its group box or the dialog frame still counts
    // as inside.
    bool Contains(const Box& o) const {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// A closed combo box is 14 units tall; the template's height counts the list.
Box ClosedBox(const ControlTemplate& c) {
    const bool combo =
        c.kind == ControlKind::kDropDownCombo || c.kind == ControlKind::kDropDownList;
    // A drop-down whose template height is 100 becomes a box 14 tall, so its unopened list does
    // not collide with the controls below it.
    return {c.x, c.y, c.x + c.width, c.y + (combo ? std::min(c.height, 14) : c.height)};
}

// A mistyped coordinate shows up as a control outside the dialog, outside its
// group box, or on top of another control.
TEST(DialogTemplate, ControlsSitInsideTheDialogTheirGroupsAndApart) {
    const Box frame{0, 0, Tpl().width, Tpl().height};
    std::vector<const ControlTemplate*> active;
    for (const ControlTemplate& c : Tpl().controls) {
        // The frame test uses the full template height, list included, so an opened list must also
        // fit inside the dialog.
        EXPECT_TRUE(frame.Contains({c.x, c.y, c.x + c.width, c.y + c.height})) << c.caption << c.id;
        // Group boxes and labels are left out of the overlap check because group boxes enclose
        // other controls by design.
        const bool passive = c.kind == ControlKind::kGroupBox || c.kind == ControlKind::kLabel ||
                             c.kind == ControlKind::kLabelRight;
        if (!passive) active.push_back(&c);
    }
    // Each unordered pair is compared once, j starting after i.
    for (std::size_t i = 0; i < active.size(); ++i) {
        for (std::size_t j = i + 1; j < active.size(); ++j) {
            EXPECT_FALSE(ClosedBox(*active[i]).Overlaps(ClosedBox(*active[j])))
                << active[i]->id << " and " << active[j]->id;
        }
    }

    auto group = [](std::string_view caption) {
        for (const ControlTemplate& c : Tpl().controls) {
            if (c.kind == ControlKind::kGroupBox && c.caption == caption) return ClosedBox(c);
        }
        // An unknown caption yields the all-zero box, so its members' containment checks fail
        // instead of passing silently.
        return Box{};
    };
    const struct {
        std::string_view group;
        std::vector<int> ids;
    } members[] = {
        {"   Communication I/F ", Range(1086, 1089)},
        {"Ch.selection ( S.BUS or RS485 )", Range(1068, 1071)},
        {"Sensor", Range(1075, 1082)},
    };
    for (const auto& m : members) {
        for (int id : m.ids) {
            EXPECT_TRUE(group(m.group).Contains(ClosedBox(*FindControl(Tpl(), id)))) << id;
        }
    }
}

}  // namespace
}  // namespace zn84
