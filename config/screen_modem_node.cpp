#include "config/screen_modem_node.h"

#include <string>
#include <vector>

#include "config/help_topics.h"
#include "config/screen_rows.h"
#include "ui/field_chain.h"

namespace lumora {
namespace {

bool Within(double value, double low, double high) { return value >= low && value <= high; }

// A number outside its range: tone 2, and the field is edited again showing
// the refused value.
Verdict RefuseOutside(const FieldValue& value, double low, double high) {
  return Within(value.number, low, high) ? Verdict::Store() : Verdict::StoreAndRepeat(2);
}

// The interrupt and address of ports 3 and 4, which the save cannot derive
// (ports 1 and 2 get theirs there, port 0 none). Both are asked for right
// after the port number; their exit codes are ignored, so neither leaves the
// screen nor steps back.
void EditPortDetails(FieldStep& step, Settings& s, int port) {
  Dos& dos = step.ctx.dos;
  const std::uint8_t label = step.ctx.colours.labelColour;
  dos.ClearBox(6, 47, 6, 77, label);
  if (port != 3 && port != 4) return;
  dos.PrintAt("IRQ ?         ADDRESS ? ", 6, 47, label);

  FieldValue irq{s.CommPortIrq.empty() ? "&H4" : s.CommPortIrq};
  step.chain.EditOnce(TextField(6, 53, lmcfg_topic::kCommPort, 4, s.CommPortIrq).Upper().ItemLine(), irq);
  s.CommPortIrq = irq.text;

  FieldValue address{s.CommPortAddress.empty() ? "&H3F8" : s.CommPortAddress};
  step.chain.EditOnce(TextField(6, 71, lmcfg_topic::kCommPort, 6, s.CommPortAddress).Upper().ItemLine(), address);
  s.CommPortAddress = address.text;
}

// Each line of the screen: its label and its field.
std::vector<LabelledField> ModemNodeLines(Settings& s) {
  return {
      {" Modem Initialization String     :",
       TextField(5, 38, lmcfg_topic::kModemInit, 40, s.ModemInit).Upper()},
      {" Comm Port  (0 - 4)              :",
       NumberField(6, 38, lmcfg_topic::kCommPort, 1, s.CommPort)
           .After([&s](FieldValue& v, FieldStep& step) {
             // A negative port cannot be typed in one digit, but would make
             // "COM-n" of the port line; it is refused like one above 4.
             if (!Within(v.number, 0, 4)) return Verdict::StoreAndRepeat(2);
             if (step.exit != FieldExit::kLeave) EditPortDetails(step, s, static_cast<int>(v.number));
             return Verdict::Store();
           })},
      {" Baud rate to open comm port at  :",
       TextField(7, 38, lmcfg_topic::kOpenBaud, 6, s.OpenBaud).Upper()},
      {" Lock Comm Port at opening baud  :            Answer on Ring # :",
       YesNoField(8, 38, lmcfg_topic::kLockCommPort, s.LockCommPort, YesWhen::kNonZero)},
      // The line's label above holds this field's too.
      {"",
       NumberField(8, 66, lmcfg_topic::kAnswerRing, 2, s.AnswerRing)
           .After([](FieldValue& v, FieldStep&) {
             if (Within(v.number, 1, 10)) return Verdict::Store();
             v.number = 1;
             return Verdict::StoreAndRepeat();
           })},
      {" Seconds to wait for CONNECT     :",
       NumberField(9, 38, lmcfg_topic::kConnectWaitSecs, 2, s.ConnectWaitSecs)},
      {" Minimum Baud rate Allowed       :",
       NumberField(10, 38, lmcfg_topic::kMinBaud, 4, s.MinBaud)
           .After([](FieldValue& v, FieldStep&) {
             if (v.number != 0 && v.number <= 19200) return Verdict::Store();
             v.number = 300;
             return Verdict::StoreAndRepeat();
           })},
      {" Pause 3 seconds after CONNECT   :",
       YesNoField(11, 38, lmcfg_topic::kConnectPause, s.ConnectPause)},
      {" Operate in a Subscription mode        :",
       YesNoField(13, 44, lmcfg_topic::kSubscriptionMode, s.SubscriptionMode)
           .After([&s](FieldValue& v, FieldStep& step) {
             if (!IsYes(v)) {
               s.NewUserSubsDays = 0;
               s.SubsWarnDays = 0;
               s.SubsExpiredLevel = 0;
               step.chain.DrawValueOf(s.NewUserSubsDays);
               step.chain.DrawValueOf(s.SubsWarnDays);
               step.chain.DrawValueOf(s.SubsExpiredLevel);
             }
             return Verdict::Store();
           })},
      {" Default New User Subscription in Days :",
       NumberField(14, 44, lmcfg_topic::kNewUserSubsDays, 3, s.NewUserSubsDays)
           .When([&s] { return s.SubscriptionMode == 1; })
           .After([](FieldValue& v, FieldStep&) {
             return v.number < 0 ? Verdict::StoreAndRepeat(2) : Verdict::Store();
           })},
      {" Days before subs. ends to warn        :",
       NumberField(15, 44, lmcfg_topic::kSubsWarnDays, 3, s.SubsWarnDays).When([&s] { return s.SubscriptionMode == 1; })},
      {" Expired subscription access lvl       :",
       NumberField(16, 44, lmcfg_topic::kSubsExpiredLevel, 3, s.SubsExpiredLevel)
           .When([&s] { return s.SubscriptionMode == 1; })
           .After([](FieldValue& v, FieldStep&) { return RefuseOutside(v, 0, 255); })},
      {" Operate in a 'RingBack' Mode    :",
       YesNoField(18, 38, lmcfg_topic::kRingBackMode, s.RingBackMode)
           .After([&s](FieldValue& v, FieldStep& step) {
             if (!IsYes(v)) {
               s.RingBackWaitSecs = 0;
               step.chain.DrawValueOf(s.RingBackWaitSecs);
             }
             return Verdict::Store();
           })},
      {" Seconds to Wait For 'Ring Back' :",
       NumberField(19, 38, lmcfg_topic::kRingBackWaitSecs, 3, s.RingBackWaitSecs)
           .When([&s] { return s.RingBackMode == 1; })
           .Before([&s](FieldStep&) {
             // The board needs time to call back: never less than 30 seconds.
             if (s.RingBackWaitSecs < 30) s.RingBackWaitSecs = 45;
           })
           .After([](FieldValue& v, FieldStep&) {
             if (v.number >= 30) return Verdict::Store();
             v.number = 45;
             return Verdict::StoreAndRepeat();
           })},
      // The node number is refused outside 1-99, negatives included: the
      // label promises that range and a node has no number below 1.
      {" Number of this node (1 - 99)    :",
       NumberField(21, 38, lmcfg_topic::kNodeNumber, 2, s.NodeNumber)
           .Before([&s](FieldStep&) {
             if (s.NodeNumber == 0) s.NodeNumber = 1;
           })
           .After([](FieldValue& v, FieldStep&) { return RefuseOutside(v, 1, 99); })},
      {" Nodes on your system  (1 - 99)  :",
       NumberField(22, 38, lmcfg_topic::kNodeCount, 2, s.NodeCount)
           .After([](FieldValue& v, FieldStep&) { return RefuseOutside(v, 1, 99); })},
      {" Filter all high ascii characters:",
       YesNoField(23, 38, lmcfg_topic::kFilterHighAscii, s.FilterHighAscii, YesWhen::kNonZero)},
      {" Using a 'front-end' to load LMRA:",
       YesNoField(24, 38, lmcfg_topic::kFrontEndLoad, s.FrontEndLoad, YesWhen::kNonZero)},
  };
}

}  // namespace

std::vector<FieldRow> ModemNodeRows(Settings& s) { return FieldsOf(ModemNodeLines(s)); }

void EditModemNode(EditContext& ctx, Settings& s) {
  // The modem string is shown, and kept, without blanks and in upper case.
  std::string modemInit;
  for (char c : s.ModemInit) {
    if (c != ' ') modemInit.push_back(c);
  }
  s.ModemInit = UpperCaseAscii(modemInit);
  if (s.SubscriptionMode != 1) {
    s.NewUserSubsDays = 0;
    s.SubsWarnDays = 0;
    s.SubsExpiredLevel = 0;
  }
  if (s.RingBackMode == 1 && s.RingBackWaitSecs < 30) s.RingBackWaitSecs = 45;

  RunSettingsScreen(ctx, ModemNodeLines(s));
}

}  // namespace lumora
