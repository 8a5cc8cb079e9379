<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>拡大して表示</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>ページに合わせる</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>並べて表示</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>ミラー</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>シームレス</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>グラデーション</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>ステップ</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>ドット</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>ウェーブ</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>RGB サイクル</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>猫</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>オウム</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>馬</translation>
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
        <translation>ストリップは非表示です：コンポジット マネージャーが動作していません。コンポジット マネージャーがないとストリップを透過表示できず、パネルを覆ってしまいます。コンポジット マネージャーが起動すると (picom や、デスクトップの設定で有効にしたコンポジット機能など)、自動的に再表示されます。</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>装飾するパネルがありません：この Wayland デスクトップでは、プログラムをパネルの上に重ねることができません (KDE Plasma、sway などの wlroots デスクトップではできます)。ストリップを表示するには、ログイン時に X11 セッションを選択してください。</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>装飾するパネルがありません：Lumistrip は、画面の端を確保しているパネルを見つけられませんでした (自動的に隠れるパネルは端を確保しません)。パネルが端を確保するとすぐにストリップが表示されます。</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>装飾するパネルがありません：%1 はデスクトップ自体の中にパネルを描画します。ストリップを重ねられるのはパネルが確保している画面の端だけですが、現在そのようなパネルはありません (自動的に隠れるパネルは端を確保しません)。</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>装飾するパネルがありません：Lumistrip は、画面の端に沿ったパネル (その端の半分以上にわたるもの) を見つけられませんでした。パネルが起動するとすぐにストリップが表示されます。</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>オーバーレイを有効にする</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>ビジュアライザーを有効にする</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>CPU ペットを有効にする</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>暗いパネル向けのペット</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>ログイン時に起動</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>タスクバーを常にダークに</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>Windows と同時に起動</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;Lumistrip へようこそ！&lt;/h3&gt;&lt;b&gt;「表示」タブ:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;背景を選択:&lt;/b&gt; タスクバーに表示する GIF または画像を選びます。&lt;br&gt;&amp;bull; &lt;b&gt;モード:&lt;/b&gt; 画像の表示方法を指定します (拡大して表示、ページに合わせる、並べて表示)。&lt;br&gt;&amp;bull; &lt;b&gt;不透明度:&lt;/b&gt; 背景の透明度を変更します (最大 90%)。&lt;br&gt;&amp;bull; &lt;b&gt;X/Y オフセット:&lt;/b&gt; 「ページに合わせる」モードで画像を左右・上下に移動します。&lt;br&gt;&lt;br&gt;&lt;b&gt;「ビジュアライザー」タブ:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;ビジュアライザーを有効にする:&lt;/b&gt; システムの音に反応するオーディオ ビジュアライザーを表示します。&lt;br&gt;&amp;bull; &lt;b&gt;高さ/幅/位置:&lt;/b&gt; ビジュアライザーのサイズと位置を調整します。&lt;br&gt;&lt;br&gt;&lt;b&gt;「ペット」タブ:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;ペットを有効にする:&lt;/b&gt; CPU 使用率に反応するアニメーション ペットを通知領域に表示します。&lt;br&gt;&amp;bull; &lt;b&gt;ペットの色合いと不透明度:&lt;/b&gt; ペットに任意の色を重ね、その透明度を調整します。&lt;br&gt;&lt;br&gt;&lt;b&gt;「システム」タブ:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; ログイン時にアプリを自動的に起動します。</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>画像またはアニメーションを選択</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>画像ファイル</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>ビジュアライザー</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>ペット</translation>
    </message>
    <message>
        <source>System</source>
        <translation>システム</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>%1 の設定</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>背景を選択</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>モード:</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>パネルの位置:</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>不透明度 (最大 90%):</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>背景の X オフセット:</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>背景の Y オフセット:</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>(オフセットは「ページに合わせる」モードのみ)</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>ガラス効果を有効にする</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>ビジュアライザー:</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>ビジュアライザーを有効にする</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>テーマ:</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>色を選択</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>バーの不透明度:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>感度:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>位置:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>幅:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高さ:</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>ペットを有効にする</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>ペット フォルダーを開く</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>動物:</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>ペットの色合いを有効にする</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>ペットの色合いを選択</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>色合いの不透明度:</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>オーバーレイを有効にする</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>システムの既定</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>言語:</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>%1 にアクセス</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>Lumistrip の使い方</translation>
    </message>
</context>
</TS>
