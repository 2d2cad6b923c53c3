// The module's stub function, variable and class, and the common base.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "ReadQUIBUtil.h"
#include "support/TestSupport.h"

namespace {

// `&(a = b) == &a`, called on the object itself and through the base.
template <typename Result>
void ExpectAssignmentReturnsTheAssignedObject(Result& a, const Result& b)
{
    // Comparing addresses catches an operator that returns some other object, such as its
    // right-hand side.
    EXPECT_EQ(&(a = b), &a);
    // The static type of this reference is the base, so the next check goes through the base's
    // assignment operator and compares addresses of a's base part.
    CQUIBINTOUTObj& base = a;
    EXPECT_EQ(&(base = b), &base);
}

}  // namespace

TEST(ModuleSurface, StubFunctionReturns42WhateverTheArgument)
{
    char text[] = "anything";
    char empty[] = "";
    EXPECT_EQ(fnReadQUIBUtil(nullptr), 42);
    EXPECT_EQ(fnReadQUIBUtil(text), 42);
    EXPECT_EQ(fnReadQUIBUtil(empty), 42);
}

TEST(ModuleSurface, StubVariableStartsAtZeroAndKeepsWhatTheHostStores)
{
    // Holds only while nothing in this process has stored to the variable before this test.
    EXPECT_EQ(nReadQUIBUtil, 0);
    nReadQUIBUtil = 7;
    EXPECT_EQ(nReadQUIBUtil, 7);
    // Puts the zero back, so that a repeated run in the same process passes the first check again.
    nReadQUIBUtil = 0;
}

TEST(ModuleSurface, StubClassAssigns)
{
    CReadQUIBUtil a;
    CReadQUIBUtil b;
    EXPECT_EQ(&(a = b), &a);
    // The cast does what std::move would: it picks a move assignment if the class has one and the
    // copy assignment otherwise.
    EXPECT_EQ(&(a = static_cast<CReadQUIBUtil&&>(b)), &a);
}

TEST(ModuleSurface, EveryResultClassDerivesFromTheBaseWithAVirtualDestructor)
{
    EXPECT_TRUE(std::has_virtual_destructor_v<CQUIBINTOUTObj>);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBNOLDINTOUTObj>));
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBNOLDINTOUTObj_DIAG>));
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBNOLDINTOUTObj_GEOX>));
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBPIRKINTOUTObj>));
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBPIRKINTOUTObj_CONT>));
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBPIRKINTOUTObj_GEOX>));
    EXPECT_TRUE((std::is_base_of_v<CQUIBINTOUTObj, CQUIBPIRKINTOUTObj_ALTD>));
    // The top-level objects come only from a path or a copy.
    EXPECT_FALSE(std::is_default_constructible_v<CQUIBNOLDINTOUTObj>);
    EXPECT_FALSE(std::is_default_constructible_v<CQUIBPIRKINTOUTObj>);
}

TEST(ModuleSurface, EveryResultClassAssignmentReturnsTheAssignedObject)
{
    CQUIBINTOUTObj base;
    const CQUIBINTOUTObj otherBase;
    EXPECT_EQ(&(base = otherBase), &base);

    CQUIBNOLDINTOUTObj_DIAG diag, otherDiag;
    ExpectAssignmentReturnsTheAssignedObject(diag, otherDiag);
    CQUIBNOLDINTOUTObj_GEOX noldGeox, otherNoldGeox;
    ExpectAssignmentReturnsTheAssignedObject(noldGeox, otherNoldGeox);
    CQUIBPIRKINTOUTObj_CONT cont, otherCont;
    ExpectAssignmentReturnsTheAssignedObject(cont, otherCont);
    CQUIBPIRKINTOUTObj_GEOX pirkGeox, otherPirkGeox;
    ExpectAssignmentReturnsTheAssignedObject(pirkGeox, otherPirkGeox);
    CQUIBPIRKINTOUTObj_ALTD altd, otherAltd;
    ExpectAssignmentReturnsTheAssignedObject(altd, otherAltd);

    // A path without a file is enough, since only the address returned by the assignment is
    // checked.
    std::string missing = readquib_test::FixturePath("no such file.intout");
    // Declared ahead of the four objects because their constructors load at once and print while
    // they do so.
    readquib_test::StdoutCapture quiet;
    CQUIBNOLDINTOUTObj nold(&missing[0]), otherNold(&missing[0]);
    ExpectAssignmentReturnsTheAssignedObject(nold, otherNold);
    CQUIBPIRKINTOUTObj pirk(&missing[0]), otherPirk(&missing[0]);
    ExpectAssignmentReturnsTheAssignedObject(pirk, otherPirk);
}

TEST(ModuleSurface, SectionObjectsReadZeroBeforeAnyLoad)
{
    CQUIBPIRKINTOUTObj_ALTD altd;
    // The start values differ from the expected ones, so a getter that returned true without
    // writing would fail the checks below.
    int design = -1;
    double weight = -1.0;
    char unit[4] = "xyz";
    EXPECT_TRUE(altd.Get_altd_designnum(design));
    EXPECT_TRUE(altd.Get_altd_ExchWt_oper(weight, unit));
    EXPECT_EQ(design, 0);
    EXPECT_EQ(weight, 0.0);
    EXPECT_STREQ(unit, "kg");
}
