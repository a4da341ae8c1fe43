#include "platform/desktop/options.h"

#include "platform/cli/quoted.h"

namespace mask13::desktop {
namespace {

const cli::Option kHackTable[] = {
    {"--root"},
    {"--window-id", "an X window id, such as 0x2a00007"},
    {"-root"},  // as XScreenSaver's own hacks spell them
    {"-window-id", "an X window id, such as 0x2a00007"},
};
const cli::Option& kRoot = kHackTable[0];
const cli::Option& kWindowId = kHackTable[1];
const cli::Option& kRootX = kHackTable[2];

// --root or --window-id ID, in either spelling, which name a window that is
// there already, at the size someone else gave it: neither --fullscreen nor
// --window goes with them.
class HackOptions final : public cli::WindowAddition {
 public:
  std::span<const cli::Option> Table() const override { return kHackTable; }

  std::string Take(const cli::Argument& a, const cli::Option* shaped) override {
    const bool root = a.option == &kRoot || a.option == &kRootX;
    // X programs spell theirs with one dash: either spelling counts once.
    const char* canonical = root ? kRoot.name : kWindowId.name;
    if (taken_) return taken_ == canonical ? std::string(canonical) + " given twice" : "--root and --window-id together";
    taken_ = canonical;
    if (shaped) return Refuse(*shaped);
    target.kind = root ? HackTarget::Kind::kRoot : HackTarget::Kind::kWindowId;
    if (!root && !ParseWindowId(a.value, target.id))
      return std::string(a.option->name) + " needs an X window id, decimal or 0x hex, not " + cli::InQuotes(a.value);
    return "";
  }

  std::string Refuse(const cli::Option& shaped) const override {
    if (!taken_) return "";
    return std::string(taken_) + " draws into a window that is there: " + shaped.name + " cannot be given with it";
  }

  HackTarget target;

 private:
  const char* taken_ = nullptr;  // --root or --window-id, as given
};

cli::WindowHelp Help() {
  return {
      .usage = " [--root | --window-id ID]",
      .alone = "--root | --window-id ID [--crt]",
      .options = "  --root         draw as a screensaver hack, on XSCREENSAVER_WINDOW when\n"
                 "                 XScreenSaver sets it, otherwise on the root window\n"
                 "  --window-id ID draw as a hack into the X window ID (decimal or 0x hex)\n",
      .credits = ".",
      .closing = "As a hack the effect fills the window it is given and takes no keys; it\n"
                 "ends on SIGTERM, SIGINT or SIGHUP, or when the window goes, and prints\n"
                 "nothing.\n",
  };
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
  HackOptions hack;
  const cli::WindowOptions read = cli::ReadWindowOptions(argc, argv, &hack);
  Options o;
  o.action = read.action;
  o.problem = read.problem;
  if (o.action != Options::Action::kRun) return o;
  o.shape = {read.shape, hack.target};
  return o;
}

std::string UsageLine(const char* name) { return cli::WindowUsageLine(name, Help()); }

std::string HelpText(const char* name) { return cli::WindowHelpText(name, Help()); }

}  // namespace mask13::desktop
