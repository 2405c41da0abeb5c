# Tillro desktop: `make run` opens the app on the local stand-in service,
# `make test` runs every test, `make appimage` builds build/Tillro-Linux.AppImage.
# All install whatever a fresh Debian machine lacks first.
SHELL := /bin/bash
.DEFAULT_GOAL := run

PROFILE ?= local
BUILD_DIR ?= build/shell
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The app's version: the VERSION file unless given (make appimage VERSION=1.0.5).
VERSION ?=
APPIMAGE_BUILD_DIR ?= build/appimage/shell
APPIMAGE_DIR ?= build/appimage/AppDir
APPIMAGE ?= build/Tillro-Linux.AppImage
ifeq ($(CI),true)
  CMAKE_FLAGS += -DTILLRO_WERROR=ON
  # CI's shell build (the tests' folder) carries line tables, not full debug
  # information: a quarter less compile time. The code is the same (GCC's -g
  # level never changes it), and the AppImage strips debug information
  # anyway, so the image packed from it is the one `make appimage` makes.
  SHELL_CMAKE_FLAGS := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
endif

APT_PACKAGES := build-essential cmake pkg-config git \
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev glib-networking ca-certificates \
  libsodium-dev libzip-dev libbrotli-dev nlohmann-json3-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth dbus dbus-x11 at-spi2-core chromium chromium-headless-shell fonts-dejavu-core fonts-noto-color-emoji \
  minisign openssl zip unzip poppler-utils valgrind locales desktop-file-utils \
  squashfs-tools fuse3 libfuse3-dev libsquashfuse-dev libzstd-dev liblzma-dev zlib1g-dev liblz4-dev liblzo2-dev \
  bubblewrap xdg-dbus-proxy gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
  dconf-gsettings-backend gsettings-desktop-schemas appstream

.PHONY: run test deps apt npm local web configure app shell appimage pack-appimage bench peer clean

deps: apt npm local

apt:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if ! command -v node >/dev/null 2>&1; then missing="$$missing nodejs npm"; fi; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
	@# The print tests also run under a German locale.
	@locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || localedef -i de_DE -f UTF-8 de_DE.UTF-8

# Packages already in npm's cache are taken from it without asking the
# registry again (each is still checked against the lock file's hash): about a
# quarter less processor time on a machine that has installed them before.
npm: node_modules/.package-lock.json
node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund --prefer-offline
	@touch $@

local: build/local/port
build/local/port: tools/setup-local.sh
	tools/setup-local.sh

# The local profile's web client talks to the stand-in on loopback.
ifeq ($(PROFILE),local)
  WEB_DEPS := local
  WEB_ENV = VITE_SERVICE_HOST=127.0.0.1:$$(cat build/local/port)
endif

web: npm $(WEB_DEPS)
	$(WEB_ENV) npx vite build --config web/vite.config.ts --logLevel warn
	@touch build/web.stamp

configure: deps web
	cmake -S . -B $(BUILD_DIR) -DTILLRO_PROFILE=$(PROFILE) -DTILLRO_VERSION=$(VERSION) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) $(SHELL_CMAKE_FLAGS) >/dev/null

# Running needs only the app; the test and benchmark programs are built by
# the targets that use them.
app: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target tillro

# What the tests run: the app, the test programs and the AppImage runtime
# (the benchmarks are left out of the build folder's default target).
shell: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

# The AppImage's shell is built in a folder of its own with the version
# given, then packed with this machine's Debian libraries.
appimage: deps web
	cmake -S . -B $(APPIMAGE_BUILD_DIR) -DTILLRO_PROFILE=$(PROFILE) -DTILLRO_VERSION=$(VERSION) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTILLRO_TESTS=OFF -DTILLRO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(APPIMAGE_BUILD_DIR) -j$(JOBS) --target tillro appimage_runtime
	@$(MAKE) --no-print-directory pack-appimage FROM=$(APPIMAGE_BUILD_DIR)

# Packs the shell and the runtime built in the folder FROM, with its version.
# BASE_APPDIR: an AppDir packed before from the same tree, whose libraries
# are then linked rather than gathered again.
pack-appimage:
	tools/appimage/build-appdir.sh $(FROM)/tillro $(APPIMAGE_DIR) "$$(cat $(FROM)/version.txt)" $(BASE_APPDIR)
	tools/appimage/pack.sh $(APPIMAGE_DIR) $(FROM)/appimage-runtime $(APPIMAGE)

run: app
	tools/run-local.sh $(BUILD_DIR)/tillro

# The AppImage's tests start the built image. The tests' build folder holds
# the very program `make appimage` builds (same profile, code and version;
# the tests and benchmarks are programs of their own beside it), so the image
# is packed from it rather than compiled a second time, in the format users
# get at lz4's plain level (tools/appimage/pack.sh), which packs in a quarter
# of the time. Each phase's time is printed before the closing line
# (tools/phase.sh).
test: export PACK_FAST ?= 1
test:
	@mkdir -p build && rm -f build/test-phases.tsv
	@tools/phase.sh "build: deps, web client, shell, tests" $(MAKE) --no-print-directory shell
	@tools/phase.sh "build: AppImage" $(MAKE) --no-print-directory pack-appimage FROM=$(BUILD_DIR)
	TILLRO_TEST_PHASES_KEEP=1 TILLRO_APPIMAGE_BUILT=$(APPIMAGE) TILLRO_APPDIR_BUILT=$(APPIMAGE_DIR) tools/test-all.sh $(BUILD_DIR)

bench: shell
	cmake --build $(BUILD_DIR) -j$(JOBS) --target shell_bench
	tools/bench-all.sh $(BUILD_DIR)

# Plants small faults in the modules that compute money and records and runs
# their tests against each (stryker.config.mjs); slow, so not part of `test`.
# MUTATE=path[,path] tries only those modules; MUTATE_TESTS=path[,path] runs
# only those test files against them. Every stand-in test starts a stand-in
# and signs in, so a stand-in module is reached by all of them: name its own
# tests to keep a run to minutes.
mutate: npm local
	npx stryker run stryker.config.mjs $(if $(MUTATE),--mutate $(MUTATE)) $(if $(MUTATE_TESTS),--testFiles $(MUTATE_TESTS))

peer: deps
	npx tsx peer/main.ts

clean:
	rm -rf build/shell build/web build/web.stamp build/appimage $(APPIMAGE) build/peer-main.mjs build/peer-publish-assets.mjs
