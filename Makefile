# Lantern — top-level commands. `make demo` plays, `make test` tests.
BUILD ?= build
SAN ?= 0
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Where `make install` puts the programs; DESTDIR stages them elsewhere.
PREFIX ?= /usr/local
DESTDIR ?=
# Let ccache reuse objects between clones of the repository.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
ifeq ($(SAN),1)
  BUILD := $(BUILD)-san
  CMAKE_FLAGS += -DLANTERN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
endif

# Every Debian package the build, the tests and the demo use.
DEB_PACKAGES := build-essential cmake pkg-config ccache clang libclang-rt-14-dev \
  libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev libfreetype-dev libfontconfig-dev \
  fonts-ipafont-gothic libvorbis-dev libmpg123-dev libfluidsynth-dev fluid-soundfont-gm libcurl4-openssl-dev openssl \
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  python3 gettext xvfb xauth xdotool vorbis-tools sox \
  dpkg-dev lintian desktop-file-utils appstream

.PHONY: all deps build programs test check-san demo demo-game demo-check docs-images bench fuzz install package clean acceptance format

all: build

deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing: $$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing >/dev/null; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The runtime and the tool alone: what playing, installing and packaging need.
programs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target lantern lantern-tool

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) demo-check

# Plays the demo game: in a window when there is a display, otherwise
# headless for a few seconds with a screenshot. Builds the programs and the
# game only, never the tests.
demo: demo-game
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/lantern --game $(BUILD)/demo; \
	else \
	  $(BUILD)/lantern --headless --game $(BUILD)/demo --frames 300 --screenshot $(CURDIR)/$(BUILD)/demo.png \
	    && echo "no display: ran the demo headless; screenshot at $(CURDIR)/$(BUILD)/demo.png"; \
	fi

# Builds the demo game into $(BUILD)/demo: its sources (games/demo), images
# and sounds come from generators, then lantern-tool builds the game folder.
# DEMO_LANG=ja builds the Japanese texts of the same sources.
DEMO_LANG ?= en
demo-game: programs
	python3 games/demo/build.py --tool $(BUILD)/lantern-tool --lang $(DEMO_LANG) $(BUILD)/demo

# Plays the demo headless from the title to the ending and walks into every
# wall of it (games/demo/check.py); `make test` runs it too.
demo-check: demo-game
	python3 games/demo/check.py --lantern $(BUILD)/lantern --game $(BUILD)/demo

# The README's screenshots of the demo (docs/images), from headless runs.
docs-images: demo-game
	python3 games/demo/screenshots.py --lantern $(BUILD)/lantern --game $(BUILD)/demo --out docs/images

# Installs the programs, manual pages, desktop file, icon and AppStream
# metadata under $(DESTDIR)$(PREFIX) (the rules are CMake's install()).
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Builds $(BUILD)/lantern_VERSION_ARCH.deb (packaging/deb/build-deb.sh) and
# checks it and its desktop files with lintian, desktop-file-validate and
# appstreamcli.
package: programs
	@deb=$$(packaging/deb/build-deb.sh $(BUILD) $(BUILD)) && echo "built $$deb" && \
	desktop-file-validate packaging/*.desktop && \
	appstreamcli validate --no-net packaging/*.metainfo.xml && \
	lintian --fail-on error $$deb

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b || exit 1; done

# Runs every fuzz target (or those named in FUZZ_TARGETS) for FUZZ_SECONDS
# each under ASan and UBSan, from fuzz/corpus/<target>; the inputs it finds
# grow build-fuzz/corpus/<target>, so the saved corpus changes only by
# choice (findings, or a merged minimal set). A UBSan report
# stops the run like a crash; the input that caused it lands in
# build-fuzz/artifacts/ (copy it into the corpus once fixed).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_FLAGS ?= -rss_limit_mb=2048 -timeout=10
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DLANTERN_FUZZ=ON -DLANTERN_TESTS=OFF -DLANTERN_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	@mkdir -p build-fuzz/artifacts
	@for f in $(if $(FUZZ_TARGETS),$(addprefix build-fuzz/,$(FUZZ_TARGETS)),build-fuzz/*_fuzz); do \
	  n=$$(basename $$f); mkdir -p fuzz/corpus/$$n build-fuzz/corpus/$$n; echo "== $$n"; \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
	  $$f -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) -artifact_prefix=build-fuzz/artifacts/$$n- \
	    build-fuzz/corpus/$$n fuzz/corpus/$$n || exit 1; done

# The sanitizer check of the most exposed code in a few minutes: the readers,
# the archives, the interpreter and the variable space under ASan and UBSan,
# and every saved fuzz input. `make test SAN=1` runs the whole suite so.
SAN_CHECK_TESTS := test_data test_interpreter test_variables
check-san: deps
	cmake -S . -B build-san -DLANTERN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-san -j $(JOBS) --target $(SAN_CHECK_TESTS) \
	  $(patsubst fuzz/%.cpp,%_replay,$(wildcard fuzz/*_fuzz.cpp))
	@set -e; export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1; \
	for t in $(SAN_CHECK_TESTS); do echo "== $$t"; (cd build-san && ./$$t --gtest_brief=1); done; \
	for r in build-san/*_fuzz_replay; do n=$$(basename $$r _replay); echo "== $$n corpus"; $$r fuzz/corpus/$$n; done

# The WebAssembly build (docs/web.md), kept out of `make test`: its own
# Debian packages, the libraries built from Debian's sources into a cache
# outside the clone (tools/web_libs.sh, about 40 processor-minutes the first
# time, none after), then the runtime into $(WEB_BUILD).
WEB_DEB_PACKAGES := emscripten dpkg-dev
WEB_BUILD ?= build-wasm
.PHONY: web web-deps web-test
web-deps:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WEB_DEB_PACKAGES)"

web: web-deps
	nice -n 19 tools/web_build.sh $(WEB_BUILD)

# The wasm unit tests under node and the acceptance sample against the wasm
# headless runtime, compared with the native build's results. Not part of
# `make test`.
web-test: web-deps
	nice -n 19 tools/web_test.sh $(WEB_BUILD) $(BUILD)

# The outside acceptance sample, when it is present beside the checkout.
acceptance: build
	python3 ../shared/acceptance/run.py --lantern $(BUILD)/lantern

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-san build-fuzz
