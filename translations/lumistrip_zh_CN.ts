<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>拉伸</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适应</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>平铺</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>无缝</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>渐变</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>阶梯</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>圆点</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>波浪</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>RGB 循环</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>底部</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>顶部</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>靠左</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>靠右</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>猫</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>鹦鹉</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>马</translation>
    </message>
</context>
<context>
    <name>CpuPetManager</name>
    <message>
        <source>CPU %1 %</source>
        <translation>CPU %1%</translation>
    </message>
</context>
<context>
    <name>StripNotice</name>
    <message>
        <source>The strip is hidden: no compositing manager is running, and without one the strip cannot be see-through and would cover your panel. It comes back by itself when one starts (picom, for example, or compositing switched on in your desktop&apos;s settings).</source>
        <translation>条带已隐藏：没有正在运行的合成管理器，而没有合成管理器，条带就无法透明，会遮住你的面板。合成管理器启动后（例如 picom，或在桌面设置中开启的合成功能），条带会自动重新出现。</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>没有可装饰的面板：此 Wayland 桌面不允许程序覆盖在其面板之上（KDE Plasma、sway 及其他基于 wlroots 的桌面则允许）。若要看到条带，请在登录时选择 X11 会话。</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>没有可装饰的面板：Lumistrip 未找到为屏幕某一边缘保留空间的面板（自动隐藏的面板不会保留边缘）。一旦有面板这样做，条带就会出现。</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>没有可装饰的面板：%1 在桌面内部绘制其面板，而条带只能覆盖在面板为其保留的屏幕边缘上。目前没有面板这样做（自动隐藏的面板不会保留边缘）。</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>没有可装饰的面板：Lumistrip 未在屏幕边缘找到面板（需至少占据该边缘的一半）。一旦有面板启动，条带就会出现。</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>启用叠加层</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>启用可视化</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>启用 CPU 宠物</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>宠物适配深色面板</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>登录时启动</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>强制深色任务栏</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>随 Windows 启动</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;欢迎使用 Lumistrip！&lt;/h3&gt;&lt;b&gt;“显示”选项卡：&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;选择背景：&lt;/b&gt;为任务栏选择 GIF 或图片。&lt;br&gt;&amp;bull; &lt;b&gt;模式：&lt;/b&gt;控制图片的显示方式（拉伸、适应、平铺）。&lt;br&gt;&amp;bull; &lt;b&gt;不透明度：&lt;/b&gt;更改背景的透明度（最高 90%）。&lt;br&gt;&amp;bull; &lt;b&gt;X/Y 偏移：&lt;/b&gt;在“适应”模式下左右、上下移动图片。&lt;br&gt;&lt;br&gt;&lt;b&gt;“可视化”选项卡：&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;启用可视化：&lt;/b&gt;显示随系统声音变化的音频可视化效果。&lt;br&gt;&amp;bull; &lt;b&gt;高度/宽度/位置：&lt;/b&gt;自定义可视化效果的大小和位置。&lt;br&gt;&lt;br&gt;&lt;b&gt;“宠物”选项卡：&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;启用宠物：&lt;/b&gt;在系统托盘中显示一只随 CPU 使用率变化的动画宠物。&lt;br&gt;&amp;bull; &lt;b&gt;宠物着色与不透明度：&lt;/b&gt;为宠物叠加自定义颜色并控制其透明度。&lt;br&gt;&lt;br&gt;&lt;b&gt;“系统”选项卡：&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1：&lt;/b&gt;登录时自动启动本应用。</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>选择图片或动画</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>图像文件</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>可视化</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>宠物</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>%1 设置</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>选择背景</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>模式：</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>面板位置：</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>不透明度（最高 90%）：</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>背景 X 偏移：</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>背景 Y 偏移：</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>（偏移仅适用于“适应”模式）</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>启用玻璃效果</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>可视化：</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>启用可视化</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>主题：</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>条形不透明度：</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>灵敏度：</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>位置：</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>宽度：</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高度：</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>启用宠物</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>打开宠物文件夹</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>动物：</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>启用宠物着色</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>选择宠物着色</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>着色不透明度：</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>启用叠加层</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>系统默认</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>语言：</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>访问 %1</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>如何使用 Lumistrip</translation>
    </message>
</context>
</TS>
