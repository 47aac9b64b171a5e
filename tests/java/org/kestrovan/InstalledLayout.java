// SPDX-License-Identifier: GPL-3.0-or-later
package org.kestrovan;

/** The build's install layout (package-private in the product), for tests outside the package. */
public final class InstalledLayout {
    public static final String LIBRARY_DIR_FROM_JAR = Layout.LIBRARY_DIR_FROM_JAR;
    public static final String INSTALLED_LIBRARY_DIR = Layout.INSTALLED_LIBRARY_DIR;
    public static final String SYSTEM_LIBRARY_DIR = Layout.SYSTEM_LIBRARY_DIR;

    private InstalledLayout() {
    }
}
