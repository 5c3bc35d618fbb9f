#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/statement_tokenizer.h"
#include "tests/test_util.h"

namespace {
struct Read {
  bool found;
  std::string name;
  std::vector<int32_t> a;  // a0 ... a9
  std::vector<std::string> s;
  size_t cursor;  // offset where the cursor rests
};

Read ReadWith(const std::string& text, const StatementRules& rules, int int_count = 10) {
  ScriptArgs args;
  std::string buf = text;  // buf.c_str() supplies the readable zero after the end
  const char* p = buf.c_str();
  StatementSlots slots;
  slots.name = args.name;
  slots.name_size = kScriptNameSize;
  std::vector<int32_t> ints(size_t(int_count), 0);
  slots.ints = ints.data();
  slots.int_count = int_count;
  slots.texts = &args.s[0][0];
  slots.text_count = kScriptTextSlots;
  slots.text_size = kScriptTextSize;
  Read r;
  r.found = ReadStatement(&p, buf.c_str() + buf.size(), rules, slots);
  r.name.assign(args.name, size_t(slots.name_length));
  r.a = ints;
  for (auto& t : args.s) r.s.emplace_back(t);
  r.cursor = size_t(p - buf.c_str());
  return r;
}

std::vector<int32_t> Ints(std::initializer_list<int32_t> v) {
  std::vector<int32_t> out(v);
  out.resize(10, 0);
  return out;
}
}  // namespace

TEST(ScrTokenizer, ExecutorRules) {
  struct Case {
    std::string text;
    std::vector<int32_t> a;
    std::vector<std::string> s;  // s0, s1, ...
  };
  const Case cases[] = {
      {"%Foo(5-100,3);", Ints({5, -100, 3}), {}},
      {"%Foo(5,-100,3);", Ints({5, 0, -100, 3}), {}},
      // A pending sign is not applied at the ';'.
      {"%Foo(7-2);", Ints({7, 2}), {}},
      {"%Foo(7-2,);", Ints({7, -2}), {}},
      {"%Foo(1-5,);", Ints({1, -5, 0}), {}},
      {"%Foo(-5-3,);", Ints({0, 5, -3}), {}},
      // Blanks and other bytes inside a number are ignored.
      {"%Foo(1 2);", Ints({12}), {}},
      {"%Foo( 3x4 , 5 );", Ints({34, 5}), {}},
      // Texts count apart from integers; the byte after a closing quote is passed over.
      {"%Foo(\"ab\",3,\"cd\");", Ints({3}), {"ab", "cd"}},
      {"%Foo(\"a\"5,6);", Ints({0, 6}), {"a"}},
      {"%Foo(\"\",\"x,-9\");", Ints({}), {"", "x,-9"}},
      // A quoted text may hold ';' and '%'.
      {"%Foo(\"a;b%c\",1);", Ints({1}), {"a;b%c"}},
      // Digits wrap at 32 bits.
      {"%Foo(4294967297,2147483648,);", Ints({1, INT32_MIN}), {}},
      {"%Foo(-2147483648,);", Ints({0, INT32_MIN}), {}},
      // Beyond the tenth integer nothing is kept.
      {"%Foo(1,2,3,4,5,6,7,8,9,10,11,12);", Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {}},
      {"%Foo(1,2,3,4,5,6,7,8,9,-10,-11,);", Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 0}), {}},
  };
  for (const auto& c : cases) {
    Read r = ReadWith(c.text, kExecutorRules);
    ASSERT_TRUE(r.found) << c.text;
    EXPECT_EQ(r.name, "Foo") << c.text;
    EXPECT_EQ(r.a, c.a) << c.text;
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r.s[i], i < c.s.size() ? c.s[i] : "") << c.text << " s" << i;
    EXPECT_EQ(r.cursor, c.text.size() - 1) << c.text;  // on the ';'
  }
}

TEST(ScrTokenizer, OtherRules) {
  struct Case {
    StatementRules rules;
    std::string text;
    std::vector<int32_t> a;
    std::string s0;
  };
  const Case cases[] = {
      // The checkpoint seek: quotes mean nothing, signs as in the executor.
      {kCheckpointRules, "%CP_Start(\"3\");", Ints({3}), ""},
      {kCheckpointRules, "%Foo(\"1,2\"-4,);", Ints({1, 2, -4}), ""},
      // Signs ignored (the fast-forward and definition readers).
      {{SignRule::Ignored, true}, "%Foo(5-100,3);", Ints({5100, 3}), ""},
      {{SignRule::Ignored, true}, "%Foo(-7);", Ints({7}), ""},
      {{SignRule::Ignored, true}, "%Foo(\"ab\",3);", Ints({3}), "ab"},
      {{SignRule::Ignored, false}, "%Foo(\"2\",-3);", Ints({2, 3}), ""},
  };
  for (const auto& c : cases) {
    Read r = ReadWith(c.text, c.rules);
    EXPECT_EQ(r.a, c.a) << c.text;
    EXPECT_EQ(r.s[0], c.s0) << c.text;
    EXPECT_EQ(r.cursor, c.text.size() - 1) << c.text;
  }
  // A definition reader's twenty slots.
  Read r = ReadWith("%Def(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21);", {SignRule::Ignored, false}, 20);
  ASSERT_EQ(r.a.size(), 20u);
  EXPECT_EQ(r.a[19], 20);
}

TEST(ScrTokenizer, CapacitiesAndEnds) {
  // A name above 63 bytes is cut and the statement still read whole.
  std::string long_name(70, 'N');
  Read r = ReadWith("%" + long_name + "(4);", kExecutorRules);
  EXPECT_EQ(r.name, std::string(63, 'N'));
  EXPECT_EQ(r.a[0], 4);
  // A text above 299 bytes is cut; the seventh text is not kept.
  std::string long_text(310, 't');
  r = ReadWith("%Foo(\"" + long_text + "\",1);", kExecutorRules);
  EXPECT_EQ(r.s[0], std::string(299, 't'));
  EXPECT_EQ(r.a[0], 1);
  r = ReadWith("%Foo(\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",8);", kExecutorRules);
  EXPECT_EQ(r.s[5], "6");
  EXPECT_EQ(r.a[0], 8);
  // Text before the '%' is passed over; a '%' under the cursor counts.
  r = ReadWith("comment ; text\r\n%Foo(1);", kExecutorRules);
  EXPECT_EQ(r.name, "Foo");
  // A missing '(' makes the name run on to the next '('.
  r = ReadWith("%Foo;%Bar(1);", kExecutorRules);
  EXPECT_EQ(r.name, "Foo;%Bar");
  EXPECT_EQ(r.a[0], 1);
  // A quote closed right before the ';' passes over it: the statement runs on to the next ';'.
  r = ReadWith("%Foo(\"x\";3);%Bar();", kExecutorRules);
  EXPECT_EQ(r.a[0], 3);
  EXPECT_EQ(r.cursor, 11u);
  // The end of the text bounds every scan.
  r = ReadWith("no statement here", kExecutorRules);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.cursor, 17u);
  r = ReadWith("%Foo(1,2", kExecutorRules);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.a[1], 2);
  EXPECT_EQ(r.cursor, 8u);
  r = ReadWith("%Foo(\"never closed", kExecutorRules);
  EXPECT_EQ(r.s[0], "never closed");
  EXPECT_EQ(r.cursor, 18u);
  r = ReadWith("%Foo", kExecutorRules);
  EXPECT_EQ(r.name, "Foo");
  EXPECT_EQ(r.cursor, 4u);
}

TEST(ScrTokenizer, SixteenByteStepsMatchTheByteByByteReader) {
  // Bytes that matter to some rule, and others, in random statements of every length.
  const char alphabet[] = "%(),;-\"0123456789 aZ_\x82\xa0";
  TestRandom next(12345);
  const StatementRules all_rules[] = {kExecutorRules, kCheckpointRules, {SignRule::Ignored, true},
                                      {SignRule::Ignored, false}};
  // Argument lists as scripts write them (no quotes), and their odd forms.
  const char list_bytes[] = "0123456789,,,--  ()x";
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    if (round % 2) {
      const int length = int(next() % 90);
      for (int i = 0; i < length; ++i) text += alphabet[next() % (sizeof alphabet - 1)];
      if (next() % 2) text = "%Name" + text;
    } else {
      for (int k = 0; k < 3; ++k) {
        text += "%SetCount(";
        const int length = int(next() % 24);
        for (int i = 0; i < length; ++i) text += list_bytes[next() % (sizeof list_bytes - 1)];
        text += ");\r\n";
      }
      text += std::string(next() % 40, ' ');
    }
    const StatementRules& rules = all_rules[(round / 2) % 4];
    struct Out {
      ScriptArgs args;
      bool found;
      size_t cursor;
      int texts;
    } fast{}, plain{};
    for (Out* o : {&fast, &plain}) {
      StatementSlots slots;
      slots.name = o->args.name;
      slots.name_size = kScriptNameSize;
      slots.ints = o->args.a;
      slots.int_count = kScriptIntSlots;
      slots.texts = &o->args.s[0][0];
      slots.text_count = kScriptTextSlots;
      slots.text_size = kScriptTextSize;
      const char* p = text.c_str();
      const char* end = p + text.size();
      // Read on statement after statement, as a scan does.
      for (int k = 0; k < 3; ++k) {
        o->found = o == &fast ? ReadStatement(&p, end, rules, slots) : ReadStatementByteByByte(&p, end, rules, slots);
        if (!o->found) break;
      }
      o->cursor = size_t(p - text.c_str());
      o->texts = slots.texts_used;
      o->args.name_length = slots.name_length;
    }
    ASSERT_EQ(fast.found, plain.found) << text;
    ASSERT_EQ(fast.cursor, plain.cursor) << text;
    if (!fast.found) continue;
    ASSERT_EQ(std::string(fast.args.name), std::string(plain.args.name)) << text;
    ASSERT_EQ(fast.args.name_length, plain.args.name_length) << text;
    ASSERT_EQ(fast.texts, plain.texts) << text;
    ASSERT_EQ(0, std::memcmp(fast.args.a, plain.args.a, sizeof fast.args.a)) << text;
    ASSERT_EQ(0, std::memcmp(fast.args.s, plain.args.s, sizeof fast.args.s)) << text;
  }
}

TEST(ScrTokenizer, ShortListAfterAQuotedTextWithNoTextSlots) {
  // With no text slot kept, the list after a quoted text is still read on from its place
  // (the byte after the closing quote is passed over).
  struct Case {
    const char* text;
    std::vector<int32_t> a;
  };
  const Case cases[] = {
      {"%A(7,\"x\");", Ints({7, 0})},
      {"%A(7,\"x\",3);", Ints({7, 3})},
      {"%A(\"x\",1,2);", Ints({1, 2})},
      {"%A(1,2,\"\",9);", Ints({1, 2, 9})},
  };
  for (const Case& c : cases) {
    for (bool fast : {true, false}) {
      const std::string buf = std::string(c.text) + std::string(32, ' ');
      int32_t ints[kScriptIntSlots] = {};
      char name[kScriptNameSize];
      StatementSlots slots;
      slots.name = name;
      slots.name_size = kScriptNameSize;
      slots.ints = ints;
      slots.int_count = kScriptIntSlots;
      const char* p = buf.c_str();
      const char* end = p + buf.size();
      ASSERT_TRUE(fast ? ReadStatement(&p, end, kExecutorRules, slots)
                       : ReadStatementByteByByte(&p, end, kExecutorRules, slots));
      EXPECT_EQ(std::vector<int32_t>(ints, ints + kScriptIntSlots), c.a) << c.text << (fast ? " fast" : " bytes");
      EXPECT_EQ(*p, ';') << c.text;
    }
  }
}

TEST(ScrTokenizer, TheExecutorsReaderMatchesTheByteByByteReader) {
  // Statements as scripts write them: names of every length, integers with signs, quoted
  // texts between them (Shift-JIS lead bytes before a delimiter inside and outside the
  // quotes), statements cut off at the end of the text.
  const char* const pieces[] = {"0", "7", "12", "123456789", "4294967297", ",", ",", "-", "-", " ", "x",
                                "\"ab\"", "\"\"", "\"\x82\xa0\x82\"", "\"a;b%c(\"", "\x82,", "\x81;", "\x9f(",
                                "\xe0\"", "\xfc-", "\"\x82\"\"", ")"};
  const char* const names[] = {"SetFlag", "NoSuchCommand", "A", "", "SetBackGroundFromTempMovieEx",
                               "ThisNameIsLongerThanThirtyTwoBytesAll", "\x82\xa0\x82(", "Na;me"};
  TestRandom next(2468);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int statements = 1 + int(next() % 4);
    for (int k = 0; k < statements; ++k) {
      text += std::string(next() % 3, ' ') + "%" + names[next() % std::size(names)] + "(";
      const int count = int(next() % 12);
      for (int i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
      text += ");\r\n";
    }
    // Cut anywhere, or padded so the wide steps reach every statement.
    if (next() % 3 == 0)
      text.resize(next() % (text.size() + 1));
    else
      text += std::string(next() % 120, ' ');
    for (SignRule signs : {SignRule::Signed, SignRule::Ignored}) {
      const StatementRules rules{signs, true};
      ScriptArgs fast, plain;
      std::memset(&fast, 0, sizeof fast);
      std::memset(&plain, 0, sizeof plain);
      StatementSlots slots = SlotsOf(plain);
      const char* pf = text.c_str();
      const char* pp = pf;
      const char* end = pf + text.size();
      for (int k = 0; k <= statements; ++k) {
        // Every other statement is handed in with its texts cleared already.
        const bool zeroed = k % 2 == 1;
        if (zeroed) std::memset(fast.s, 0, sizeof fast.s);
        const bool found_fast = ReadScriptArgs(&pf, end, &fast, zeroed, signs);
        const bool found_plain = ReadStatementByteByByte(&pp, end, rules, slots);
        ASSERT_EQ(found_fast, found_plain) << text;
        ASSERT_EQ(pf - text.c_str(), pp - text.c_str()) << text;
        if (!found_fast) break;
        ASSERT_EQ(std::string(fast.name), std::string(plain.name)) << text;
        ASSERT_EQ(fast.name_length, slots.name_length) << text;
        ASSERT_EQ(fast.name_source, slots.name_source) << text;
        ASSERT_EQ(fast.texts_used, slots.texts_used) << text;
        ASSERT_EQ(0, std::memcmp(fast.a, plain.a, sizeof fast.a)) << text;
        ASSERT_EQ(0, std::memcmp(fast.s, plain.s, sizeof fast.s)) << text;
        ASSERT_EQ(0, std::memcmp(fast.text_length, plain.text_length, sizeof(int) * size_t(fast.texts_used))) << text;
        if (pf < end) ++pf, ++pp;
      }
    }
  }
}
