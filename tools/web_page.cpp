/*
 * Builds the index.html text for the web command by filling the @TITLE@ mark of a fixed template
 * with the escaped game title. The page's script defines window.Module before game.js and
 * lantern.js load. It mounts /saves from IndexedDB as a run dependency, so the game starts only
 * after saves are read, and it drives the loading bar from the remaining dependencies. persist
 * runs one syncfs at a time; calls made meanwhile collapse into a single follow-up sync. persist
 * is exposed as lanternPersist and also runs on pagehide.
 */
#include "web_page.h"

namespace lantern::tool {
namespace {

// The runtime sees the game in /game and writes saves into /saves, an
// IndexedDB folder read before the game starts and written back after each
// save (the runtime calls lanternPersist when a write must last).
constexpr const char* kPage = R"PAGE(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
  html, body { margin: 0; height: 100%; background: #000; color: #ccc; font: 14px sans-serif; overflow: hidden; }
  #screen { position: absolute; inset: 0; display: flex; align-items: center; justify-content: center; background: #000; }
  #canvas { image-rendering: pixelated; image-rendering: crisp-edges; outline: none; display: block; }
  #loading { position: absolute; left: 50%; top: 50%; width: 320px; transform: translate(-50%, -50%); text-align: center; }
  #bar { height: 8px; margin-top: 8px; border: 1px solid #666; }
  #fill { height: 100%; width: 0; background: #ccc; }
</style>
</head>
<body>
<div id="screen"><canvas id="canvas" width="640" height="480" tabindex="0"></canvas></div>
<div id="loading"><div id="status">Loading…</div><div id="bar"><div id="fill"></div></div></div>
<script>
  (function () {
    var canvas = document.getElementById("canvas");
    // Whole multiples of 640×480 only, so every game pixel stays square and sharp.
    function fit() {
      var box = document.getElementById("screen").getBoundingClientRect();
      var factor = Math.max(1, Math.floor(Math.min(box.width / 640, box.height / 480)));
      canvas.style.width = 640 * factor + "px";
      canvas.style.height = 480 * factor + "px";
    }
    window.addEventListener("resize", fit);
    document.addEventListener("fullscreenchange", fit);
    fit();
    var statusLine = document.getElementById("status"), fill = document.getElementById("fill");
    var pending = 0, persisting = false, again = false;
    function persist() {
      if (persisting) { again = true; return; }
      persisting = true;
      FS.syncfs(false, function (error) {
        persisting = false;
        if (error) console.error("saves could not be stored", error);
        if (again) { again = false; persist(); }
      });
    }
    window.Module = {
      arguments: ["--save-path", "/saves", "/game"],
      canvas: canvas,
      preRun: [function () {
        FS.mkdir("/saves");
        FS.mount(IDBFS, {}, "/saves");
        Module.addRunDependency("saves");
        FS.syncfs(true, function (error) {
          if (error) console.error("saves could not be read", error);
          Module.removeRunDependency("saves");
        });
      }],
      lanternPersist: persist,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.error(text); },
      setStatus: function (text) {
        var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
        if (m) fill.style.width = (100 * m[1] / m[2]) + "%";
        if (text) statusLine.textContent = text.replace(/\(.*\)/, "");
      },
      monitorRunDependencies: function (left) {
        pending = Math.max(pending, left);
        fill.style.width = pending ? (100 * (pending - left) / pending) + "%" : "100%";
        if (left === 0) { document.getElementById("loading").style.display = "none"; canvas.focus(); }
      },
      onAbort: function (what) { statusLine.textContent = "The game stopped: " + what; },
    };
    window.addEventListener("pagehide", persist);
    canvas.addEventListener("click", function () { canvas.focus(); });
  })();
</script>
<script src="game.js"></script>
<script src="lantern.js"></script>
</body>
</html>
)PAGE";

// Replaces the four characters that could end the title element or break markup, and copies every
// other byte as it is, so UTF-8 multibyte characters pass through intact. For example, "A<B"
// becomes "A&lt;B".
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string WebPage(const std::string& titleUtf8) {
  std::string page = kPage;
  const std::string mark = "@TITLE@";
  // find relies on @TITLE@ occurring in kPage, where it appears once, inside the title element.
  // The fallback applies before escaping, so an empty title gives "Lantern" and "Tom & Jerry"
  // gives "Tom &amp; Jerry".
  page.replace(page.find(mark), mark.size(), EscapeHtml(titleUtf8.empty() ? "Lantern" : titleUtf8));
  return page;
}

}  // namespace lantern::tool
